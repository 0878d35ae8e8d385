// SPDX-License-Identifier: MIT
#include "console/curses_view.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <string>
#include <vector>

#include "core/cp437.h"

namespace quor {
namespace {

// A cell the locale cannot show as its glyph: a line-drawing character or ASCII.
void PutFallback(WINDOW* window, int y, int x, const Cell& cell, CursesLook look) {
  const FallbackGlyph fallback = FallbackGlyphFor(cell.Code);
  const chtype ch = fallback.Acs ? NCURSES_ACS(fallback.Ch) : static_cast<chtype>(static_cast<unsigned char>(fallback.Ch));
  mvwaddch(window, y, x, ch | look.Attrs | static_cast<chtype>(COLOR_PAIR(look.Pair)));
}

size_t IndexOf(int y, int x) { return static_cast<size_t>(y * kScreenWidth + x); }

constexpr uint8_t kPlainAttr = 7;  // light grey on black
constexpr PcKey kBreak{3, 0};      // Ctrl-C

}  // namespace

CursesView::CursesView(WINDOW* window, int inputFd, bool unicode, Palette palette)
    : window_(window), unicode_(unicode), palette_(palette), decoder_(window, inputFd) {
  // Every glyph of the code page is one column wide; should a locale think
  // otherwise, the fallback keeps the columns in place.
  for (size_t code = 0; code < glyphs_.size(); ++code) {
    const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(code)));
    glyphs_[code] = unicode_ && wcwidth(glyph) == 1 ? glyph : L'\0';
  }
  scrollok(window_, FALSE);
  leaveok(window_, FALSE);
  // Erased cells, and those right of and below the screen on a larger
  // terminal, are blanks on black, never in the terminal's own colours.
  if (palette_.FirstPair != 0) {
    const CursesLook blank = Look(kPlainAttr);
    wbkgdset(window_, static_cast<chtype>(' ') | blank.Attrs | static_cast<chtype>(COLOR_PAIR(blank.Pair)));
  }
  // A present must reach the terminal in one write: over a network each write
  // is a packet of its own. curses flushes after every cursor move until it has
  // once been through endwin and back (it takes itself to be uninitialised
  // till then), and polls the keyboard twice per refresh to no end. The way
  // back is the first present, which draws the whole screen anyway; the
  // terminal keeps the program's modes meanwhile.
  typeahead(-1);
  endwin();
  reset_prog_mode();
}

void CursesView::Present(const ScreenCells& cells, RowMarks changedRows, int cursorColumn, int cursorRow) {
  for (int y = 0; y < kScreenHeight; ++y) {
    if ((changedRows & (RowMarks{1} << y)) == 0) continue;
    std::copy_n(cells.begin() + static_cast<ptrdiff_t>(IndexOf(y, 0)), kScreenWidth,
                wanted_.begin() + static_cast<ptrdiff_t>(IndexOf(y, 0)));
  }
  pendingRows_ |= changedRows;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  Show();
}

CursesLook CursesView::FirstLook(uint8_t attr) {
  const CursesLook look = LookFor(attr, palette_);
  const auto pair = static_cast<size_t>(look.Pair);
  if (pair < pairsSet_.size() && !pairsSet_[pair]) {
    InitPair(look.Pair, palette_);
    pairsSet_[pair] = true;
  }
  looks_[attr] = look;
  lookKnown_[attr] = true;
  return look;
}

bool CursesView::TooSmall() const { return getmaxy(window_) < kScreenHeight || getmaxx(window_) < kScreenWidth; }

// On one line where it fits; otherwise the sizes go on a line of their own, so
// that a narrow terminal still says how large it is.
void CursesView::ShowTooSmallNotice(int lines, int columns) {
  werase(window_);
  const std::string sizes = "this one is " + std::to_string(columns) + " x " + std::to_string(lines) + ".";
  std::vector<std::string> rows = {std::string(kTooSmallNotice) + "; " + sizes};
  if (static_cast<int>(rows[0].size()) > columns) rows = {std::string(kTooSmallNotice) + ";", sizes};
  const CursesLook look = Look(kPlainAttr);
  wattr_set(window_, look.Attrs, look.Pair, nullptr);
  for (int y = 0; y < std::min(lines, static_cast<int>(rows.size())); ++y) {
    mvwaddnstr(window_, y, 0, rows[static_cast<size_t>(y)].data(), columns);
  }
  wattr_set(window_, A_NORMAL, 0, nullptr);
  wrefresh(window_);
}

void CursesView::Show() {
  if (TooSmall()) {
    ShowTooSmallNotice(getmaxy(window_), getmaxx(window_));
    holdsScreen_ = false;
    drawn_ = 0;
    return;
  }
  drawn_ = 0;
  const bool whole = !holdsScreen_;
  if (whole) {
    werase(window_);
    pendingRows_ = kAllRows;
    holdsScreen_ = true;
  }
  // Glyphs go to curses a run of changed cells at a time: one call for the run
  // is a fraction of the work of one call for each cell.
  std::array<cchar_t, kScreenWidth> run;
  int runStart = 0, runLength = 0;
  const auto flush = [&](int y) {
    if (runLength > 0) mvwadd_wchnstr(window_, y, runStart, run.data(), runLength);
    runLength = 0;
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    if ((pendingRows_ & (RowMarks{1} << y)) == 0) continue;
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t i = IndexOf(y, x);
      const Cell cell = wanted_[i];
      if (!whole && held_[i] == cell) {
        flush(y);
        continue;
      }
      const CursesLook look = Look(cell.Attr);
      if (const wchar_t glyph = glyphs_[cell.Code]; glyph != L'\0') {
        if (runLength == 0) runStart = x;
        const wchar_t text[2] = {glyph, L'\0'};
        setcchar(&run[static_cast<size_t>(runLength++)], text, look.Attrs, look.Pair, nullptr);
      } else {
        flush(y);
        PutFallback(window_, y, x, cell, look);
      }
      held_[i] = cell;
      ++drawn_;
    }
    flush(y);
  }
  pendingRows_ = 0;
  const int cursorX = std::clamp(cursorColumn_, 1, kScreenWidth) - 1;
  const int cursorY = std::clamp(cursorRow_, 1, kScreenHeight) - 1;
  wmove(window_, cursorY, cursorX);
  wrefresh(window_);
}

std::optional<PcKey> CursesView::ReadKey(int waitMs) {
  for (;;) {
    const KeyDecoder::Result result = decoder_.Next(waitMs);
    switch (result.What) {
      case KeyDecoder::Result::Kind::kKey:
        if (!TooSmall() || result.Key == kBreak) return result.Key;
        // Dropped; what else is there already goes the same way.
        waitMs = 0;
        continue;
      case KeyDecoder::Result::Kind::kResize:
        // What the terminal shows after a resize is not to be trusted: all of it is sent again.
        holdsScreen_ = false;
        clearok(curscr, TRUE);
        Show();
        return std::nullopt;
      case KeyDecoder::Result::Kind::kGone:
        gone_ = true;
        return std::nullopt;
      case KeyDecoder::Result::Kind::kNothing:
        // A look at what is already there goes past what gives no key, so that
        // a key typed after it is not taken for one that is still to come.
        if (waitMs == 0) continue;
        return std::nullopt;
      case KeyDecoder::Result::Kind::kTimeout:
        return std::nullopt;
    }
  }
}

}  // namespace quor
