// SPDX-License-Identifier: MIT
#include "navigation/place_cursor.h"

#include "pagefile/page_access.h"

namespace quor {

bool PlaceCursorAt(Editor& ed, int64_t offset) {
  auto& s = ed.State;
  const int64_t page = offset / PAGE_SIZE;
  // A new page, or the save question over row 23, needs the whole screen again.
  if (page != s.LoadedPage) s.Redraw = true;
  GoToPage(ed, page);
  if (s.LoadedPage != page) return false;
  s.CurrentPage = page;
  s.CursorOffset = static_cast<int16_t>(offset % PAGE_SIZE);
  s.CursorColumn = static_cast<int16_t>(s.CursorOffset % 8);
  s.CursorRow = static_cast<int16_t>(s.CursorOffset / 8);
  return true;
}

}  // namespace quor
