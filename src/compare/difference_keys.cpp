// SPDX-License-Identifier: MIT
#include "compare/difference_keys.h"

#include "navigation/jump_back.h"
#include "navigation/place_cursor.h"

namespace quor {
namespace {

void GoToDifference(Editor& ed, bool forward, size_t pieceBytes, int workers) {
  auto& s = ed.State;
  if (!s.Comparing || s.PageLength <= 0) return;
  const int64_t cursor = CursorAt(s);
  WalkEnd end;
  {
    DifferenceWalk walk(ed, pieceBytes, workers);
    end = forward ? NextRunStart(walk, s, cursor) : PreviousRunStart(walk, cursor);
  }
  if (end.What == WalkEnd::Kind::kNone) {
    s.Note = RowNote{std::string(kNoMoreDifferences), ""};
    s.Redraw = true;
    return;
  }
  // Stopped forward, every byte before the offset has been looked at.
  const int64_t to = end.What == WalkEnd::Kind::kStopped && forward ? end.Offset - 1 : end.Offset;
  RememberPlace(s);
  PlaceCursorAt(ed, to);
}

}  // namespace

void NextDifference(Editor& ed, size_t pieceBytes, int workers) { GoToDifference(ed, true, pieceBytes, workers); }
void PreviousDifference(Editor& ed, size_t pieceBytes, int workers) { GoToDifference(ed, false, pieceBytes, workers); }

}  // namespace quor
