// SPDX-License-Identifier: MIT
#include "features/compare/difference_keys.h"

#include <string>
#include <utility>

#include "core/feature.h"
#include "features/compare/page_differences.h"
#include "navigation/place_cursor.h"

namespace quor {
namespace {

// A compared file that changes during every walk (one being written) gets the
// answer of the last of these.
constexpr int kMostWalks = 4;

// The compared file as it is now, and the page's bytes of it, so that whether
// the cursor stands in a run is decided on the bytes the walk reads; the marks
// follow them.
void TakeOtherAsItIsNow(Editor& ed, OtherFile& other, std::string& news) {
  other.LookAt(ed, news);
  const Page before = other.PageBytes();
  const int16_t length = other.Length();
  other.ReadPage(ed.State.LoadedPage);
  if (other.PageBytes() != before || other.Length() != length) ed.State.Redraw = true;
}

void GoToDifference(Editor& ed, OtherFile& other, bool forward) {
  auto& s = ed.State;
  const int64_t cursor = CursorAt(s);
  WalkEnd end;
  std::string news;  // of the last change, the file as it is now
  for (int walks = 1;; ++walks) {
    TakeOtherAsItIsNow(ed, other, news);
    {
      DifferenceWalk walk(ed, other);
      end = forward ? NextRunStart(walk, DiffersFromOther(s, other, s.CursorOffset), cursor)
                    : PreviousRunStart(walk, cursor);
    }
    // Changed while the walk read it: what the walk found may belong to the file as it was.
    if (end.What == WalkEnd::Kind::kStopped || walks == kMostWalks || !other.LookAt(ed, news)) break;
  }
  other.Say(ed, std::move(news));
  if (end.What == WalkEnd::Kind::kNone) {
    ed.Ui.Note(std::string(kNoMoreDifferences), "");
    s.Redraw = true;
    return;
  }
  // Stopped forward, every byte before the offset has been looked at.
  const int64_t to = end.What == WalkEnd::Kind::kStopped && forward ? end.Offset - 1 : end.Offset;
  TellJumping(ed);
  PlaceCursorAt(ed, to);
}

}  // namespace

void NextDifference(Editor& ed, OtherFile& other) { GoToDifference(ed, other, true); }

void PreviousDifference(Editor& ed, OtherFile& other) { GoToDifference(ed, other, false); }

}  // namespace quor
