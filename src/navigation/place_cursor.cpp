// SPDX-License-Identifier: MIT
#include "navigation/place_cursor.h"

#include "pagefile/page_access.h"

namespace quor {

bool PlaceCursorAt(Editor& ed, int64_t offset) {
  auto& s = ed.State;
  const int64_t page = offset / PAGE_SIZE;
  // A new page, or the save question over row 23, needs the whole screen again.
  if (page != s.LoadedPage) s.Redraw = true;
  if (!GoToPage(ed, page)) return false;
  s.CurrentPage = page;
  MoveCursorTo(s, static_cast<int>(offset % PAGE_SIZE));
  return true;
}

}  // namespace quor
