// SPDX-License-Identifier: MIT
#include "compare/difference_keys.h"

#include <string>
#include <utility>

#include "navigation/jump_back.h"
#include "navigation/place_cursor.h"
#include "pagefile/other_file.h"

namespace quor {
namespace {

// A compared file that changes during every walk (one being written) gets the
// answer of the last of these.
constexpr int kMostWalks = 4;

// The compared file as it is now, and the page's bytes of it, so that whether
// the cursor stands in a run is decided on the bytes the walk reads; the marks
// follow them.
void TakeOtherAsItIsNow(Editor& ed, std::string& news) {
  auto& s = ed.State;
  LookAtOtherFile(ed, news);
  const Page before = s.OtherPage;
  const int16_t length = s.OtherLength;
  ReadOtherPage(ed, s.LoadedPage);
  if (s.OtherPage != before || s.OtherLength != length) s.Redraw = true;
}

void GoToDifference(Editor& ed, bool forward) {
  auto& s = ed.State;
  if (!s.Comparing || s.PageLength <= 0) return;
  const int64_t cursor = CursorAt(s);
  WalkEnd end;
  std::string news;  // of the last change, the file as it is now
  for (int walks = 1;; ++walks) {
    TakeOtherAsItIsNow(ed, news);
    {
      DifferenceWalk walk(ed);
      end = forward ? NextRunStart(walk, s, cursor) : PreviousRunStart(walk, cursor);
    }
    // Changed while the walk read it: what the walk found may belong to the file as it was.
    if (end.What == WalkEnd::Kind::kStopped || walks == kMostWalks || !LookAtOtherFile(ed, news)) break;
  }
  SayOfOtherFile(s, std::move(news));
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

void NextDifference(Editor& ed) { GoToDifference(ed, true); }
void PreviousDifference(Editor& ed) { GoToDifference(ed, false); }

}  // namespace quor
