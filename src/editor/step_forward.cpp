/*
 * Moves the cursor one byte on, across rows of 8 and page ends, and returns false where it stays
 * put: on the file's last byte, or when the next page did not load.
 */
#include "editor/step_forward.h"

#include "pagefile/page_access.h"
#include "screen/frame.h"

namespace quor {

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
    const int64_t next = s.CurrentPage + 1;
    GoToPage(ed, next);
    if (s.LoadedPage == next) {
      s.CursorColumn = 0;
      s.CursorRow = 0;
      moved = true;
    }
    s.CursorOffset = static_cast<int16_t>(s.CursorRow * 8 + s.CursorColumn);
    // During a long search this is what shows how far it has come.
    ShowPosition(ed);
    s.Redraw = true;
  }
  // Row 2, column 3 gives offset 19.
  s.CursorOffset = static_cast<int16_t>(s.CursorRow * 8 + s.CursorColumn);
  return moved;
}

}  // namespace quor
