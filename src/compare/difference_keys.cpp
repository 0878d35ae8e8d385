#include "compare/difference_keys.h"

#include "pagefile/page_access.h"
#include "screen/prompt_line.h"

namespace quor {
namespace {

// The page of the offset is loaded (through the save question) and the cursor
// put on it; a page kept at the question keeps the cursor where it was too.
void PlaceCursorAt(Editor& ed, int64_t offset) {
  auto& s = ed.State;
  const int64_t page = offset / PAGE_SIZE;
  if (page != s.LoadedPage) {
    s.Redraw = true;
    GoToPage(ed, page);
    if (s.LoadedPage != page) return;
    s.CurrentPage = page;
  }
  s.CursorOffset = static_cast<int16_t>(offset % PAGE_SIZE);
  s.CursorColumn = static_cast<int16_t>(s.CursorOffset % 8);
  s.CursorRow = static_cast<int16_t>(s.CursorOffset / 8);
}

void GoToDifference(Editor& ed, bool forward, size_t blockBytes) {
  auto& s = ed.State;
  if (!s.Comparing || s.PageLength <= 0) return;
  const int64_t cursor = s.CurrentPage * PAGE_SIZE + s.CursorOffset;
  WalkEnd end;
  {
    DifferenceWalk walk(ed, blockBytes);
    end = forward ? NextRunStart(walk, s, cursor) : PreviousRunStart(walk, cursor);
  }
  switch (end.What) {
    case WalkEnd::Kind::kFound:
      return PlaceCursorAt(ed, end.Offset);
    case WalkEnd::Kind::kStopped:
      return PlaceCursorAt(ed, forward ? end.Offset - 1 : end.Offset);
    case WalkEnd::Kind::kNone:
      return ShowMessage(ed, kNoMoreDifferences);
  }
}

}  // namespace

void NextDifference(Editor& ed, size_t blockBytes) { GoToDifference(ed, true, blockBytes); }
void PreviousDifference(Editor& ed, size_t blockBytes) { GoToDifference(ed, false, blockBytes); }

}  // namespace quor
