#include "console/curses_view.h"

#include <curses.h>

#include <algorithm>
#include <cwchar>

#include "console/cp437.h"

namespace quor {
namespace {

void PutCell(WINDOW* window, int y, int x, const Cell& cell, bool unicode, ColourMode colours) {
  const CursesLook look = LookFor(cell.Attr, colours);
  if (unicode) {
    const char32_t glyph = Cp437ToUnicode(cell.Code);
    // Every glyph of the code page is one column wide; should a locale think
    // otherwise, the fallback keeps the columns in place.
    if (wcwidth(static_cast<wchar_t>(glyph)) == 1) {
      const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
      cchar_t wide;
      setcchar(&wide, text, look.Attrs, look.Pair, nullptr);
      mvwadd_wch(window, y, x, &wide);
      return;
    }
  }
  const FallbackGlyph fallback = FallbackGlyphFor(cell.Code);
  const chtype ch = fallback.Acs ? NCURSES_ACS(fallback.Ch) : static_cast<chtype>(static_cast<unsigned char>(fallback.Ch));
  mvwaddch(window, y, x, ch | look.Attrs | static_cast<chtype>(COLOR_PAIR(look.Pair)));
}

}  // namespace

CursesView::CursesView(WINDOW* window, bool unicode, ColourMode colours)
    : window_(window), unicode_(unicode), colours_(colours), decoder_(window) {
  // Every cell is drawn on each present; curses sends only what changed.
  scrollok(window_, FALSE);
  leaveok(window_, FALSE);
}

void CursesView::Present(const ScreenCells& cells, int cursorColumn, int cursorRow) {
  last_ = cells;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  Draw();
}

void CursesView::Draw() {
  werase(window_);
  const int lines = getmaxy(window_);
  const int columns = getmaxx(window_);
  if (lines < kScreenHeight || columns < kScreenWidth) {
    const int shown = std::min(columns, static_cast<int>(kTooSmallNotice.size()));
    if (lines > 0 && shown > 0) mvwaddnstr(window_, 0, 0, kTooSmallNotice.data(), shown);
    wrefresh(window_);
    return;
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      PutCell(window_, y, x, last_[static_cast<size_t>(y * kScreenWidth + x)], unicode_, colours_);
    }
  }
  const int cursorX = std::clamp(cursorColumn_, 1, kScreenWidth) - 1;
  const int cursorY = std::clamp(cursorRow_, 1, kScreenHeight) - 1;
  wmove(window_, cursorY, cursorX);
  wrefresh(window_);
}

std::optional<PcKey> CursesView::ReadKey(int waitMs) {
  const KeyDecoder::Result result = decoder_.Next(waitMs);
  switch (result.What) {
    case KeyDecoder::Result::Kind::kKey:
      return result.Key;
    case KeyDecoder::Result::Kind::kResize:
      Draw();
      return std::nullopt;
    case KeyDecoder::Result::Kind::kNothing:
    case KeyDecoder::Result::Kind::kTimeout:
      break;
  }
  return std::nullopt;
}

}  // namespace quor
