#pragma once
// The virtual screen on a curses window, and the keys read from it. Works on the
// current curses screen, whatever terminal it drives, so that tests can run it
// on a screen of their own.
#include <optional>
#include <string_view>

#include "console/glyph_attrs.h"
#include "console/key_decoder.h"
#include "console/terminal.h"

namespace quor {

// Shown instead of the screen while the terminal is too small for it.
constexpr std::string_view kTooSmallNotice = "Quorlin needs a terminal of at least 80 x 25";

// How long one wait for a key lasts at most, so that the caller sees its stop
// flags in time.
constexpr int kKeyWaitMs = 100;

class CursesView {
 public:
  // unicode: the locale can show every glyph (UTF-8).
  CursesView(WINDOW* window, bool unicode, ColourMode colours);

  void Present(const ScreenCells& cells, int cursorColumn, int cursorRow);
  // Waits up to waitMs; nothing on a timeout, a resize (after presenting the
  // screen again) or a key that gives no code.
  std::optional<PcKey> ReadKey(int waitMs);

 private:
  void Draw();

  WINDOW* window_;
  bool unicode_;
  ColourMode colours_;
  KeyDecoder decoder_;
  ScreenCells last_{};
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
};

}  // namespace quor
