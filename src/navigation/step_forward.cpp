// SPDX-License-Identifier: MIT
#include "navigation/step_forward.h"

#include "pagefile/page_access.h"

namespace quor {
namespace {

// Crosses into page, landing on (column, row) there when it was loaded; ESC at
// the save question leaves the cursor where it was. True when it crossed.
bool StepIntoPage(Editor& ed, int64_t page, int16_t column, int16_t row) {
  auto& s = ed.State;
  GoToPage(ed, page);
  const bool moved = s.LoadedPage == page;
  if (moved) {
    s.CursorColumn = column;
    s.CursorRow = row;
  }
  s.CursorOffset = static_cast<int16_t>(s.CursorRow * 8 + s.CursorColumn);
  // During a long search this is what shows how far it has come.
  ed.Ui.ShowReached(s.CurrentPage * PAGE_SIZE + s.CursorOffset);
  s.Redraw = true;
  return moved;
}

}  // namespace

bool StepForward(Editor& ed) {
  auto& s = ed.State;
  bool moved = false;
  if (s.CursorOffset < s.PageLength - 1) {
    if (++s.CursorColumn == 8) {
      s.CursorColumn = 0;
      ++s.CursorRow;
    }
    moved = true;
  } else if (s.CurrentPage < s.LastPage) {
    moved = StepIntoPage(ed, s.CurrentPage + 1, 0, 0);
  }
  s.CursorOffset = static_cast<int16_t>(s.CursorRow * 8 + s.CursorColumn);
  return moved;
}

bool StepBackward(Editor& ed) {
  auto& s = ed.State;
  bool moved = false;
  if (s.CursorOffset > 0) {
    if (--s.CursorColumn < 0) {
      s.CursorColumn = 7;
      --s.CursorRow;
    }
    moved = true;
  } else if (s.CurrentPage > 0) {
    moved = StepIntoPage(ed, s.CurrentPage - 1, 7, 15);
  }
  s.CursorOffset = static_cast<int16_t>(s.CursorRow * 8 + s.CursorColumn);
  return moved;
}

}  // namespace quor
