// SPDX-License-Identifier: MIT
#include "navigation/step_forward.h"

#include "core/cursor.h"
#include "pagefile/page_access.h"

namespace quor {
namespace {

// Crosses into page, landing on byte `offset` there when it was loaded; ESC at
// the save question leaves the cursor where it was. True when it crossed.
bool StepIntoPage(Editor& ed, int64_t page, int offset) {
  auto& s = ed.State;
  const bool moved = GoToPage(ed, page);
  if (moved) MoveCursorTo(s, offset);
  // During a long search this is what shows how far it has come.
  ed.Ui.ShowReached(CursorAt(s));
  s.Redraw = true;
  return moved;
}

}  // namespace

bool StepForward(Editor& ed) {
  auto& s = ed.State;
  if (s.CursorOffset < s.PageLength - 1) {
    MoveCursorTo(s, s.CursorOffset + 1);
    return true;
  }
  return s.CurrentPage < s.LastPage && StepIntoPage(ed, s.CurrentPage + 1, 0);
}

bool StepBackward(Editor& ed) {
  auto& s = ed.State;
  if (s.CursorOffset > 0) {
    MoveCursorTo(s, s.CursorOffset - 1);
    return true;
  }
  return s.CurrentPage > 0 && StepIntoPage(ed, s.CurrentPage - 1, PAGE_SIZE - 1);
}

}  // namespace quor
