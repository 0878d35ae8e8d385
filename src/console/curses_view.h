// SPDX-License-Identifier: MIT
#pragma once
// The virtual screen on a curses window, and the keys read from it. Works on the
// current curses screen, whatever terminal it drives, so that tests can run it
// on a screen of their own.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/glyph_attrs.h"
#include "console/key_decoder.h"
#include "console/terminal.h"

namespace quor {

// Shown instead of the screen while the terminal is too small for it, followed
// by "; this one is C x L." with the terminal's columns and lines.
constexpr std::string_view kTooSmallNotice = "Quorlin needs a terminal of at least 80 x 25";

// How long one wait for a key lasts at most, so that the caller sees its stop
// flags in time.
constexpr int kKeyWaitMs = 100;

class CursesView {
 public:
  // inputFd: what the screen reads keys from. unicode: the locale can show
  // every glyph (UTF-8).
  CursesView(WINDOW* window, int inputFd, bool unicode, Palette palette);

  // Only the rows in changedRows may differ from the screen presented last;
  // curses is handed only the cells that do.
  void Present(const ScreenCells& cells, RowMarks changedRows, int cursorColumn, int cursorRow);
  // Waits up to waitMs; nothing on a timeout, a resize (after presenting the
  // screen again) or a key that gives no code. With 0 it takes only what is
  // already there, passing over what gives no key. While the terminal is too
  // small for the screen only Ctrl-C comes through: any other key would act on
  // a screen that cannot be seen.
  std::optional<PcKey> ReadKey(int waitMs);
  // The terminal has gone away (hung up, or its reads fail for good).
  bool TerminalGone() const { return gone_; }
  // How many cells the last present handed to curses.
  int CellsDrawnLastTime() const { return drawn_; }

 private:
  void Show();
  void ShowTooSmallNotice(int lines, int columns);
  bool TooSmall() const;
  // The look of an attribute byte, its colour pair set on its first use.
  CursesLook Look(uint8_t attr) { return lookKnown_[attr] ? looks_[attr] : FirstLook(attr); }
  CursesLook FirstLook(uint8_t attr);

  WINDOW* window_;
  bool unicode_;
  Palette palette_;
  KeyDecoder decoder_;
  ScreenCells wanted_{};  // the screen as last presented
  ScreenCells held_{};    // what the window holds, while holdsScreen_
  RowMarks pendingRows_ = kAllRows;
  // False until the first present and after the notice or a resize: the
  // window is then drawn whole again.
  bool holdsScreen_ = false;
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  bool gone_ = false;
  int drawn_ = 0;
  std::bitset<kPairsForSixteen + 1> pairsSet_;
  // Each attribute's look, worked out at its first use: a screen holds 2,000
  // cells and a few dozen attributes.
  std::array<CursesLook, 256> looks_{};
  std::array<bool, 256> lookKnown_{};
  // The glyph curses is given for each code, or 0 where the fallback stands in.
  std::array<wchar_t, 256> glyphs_{};
};

}  // namespace quor
