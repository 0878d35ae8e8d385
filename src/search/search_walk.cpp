// SPDX-License-Identifier: MIT
#include "search/search_walk.h"

#include "core/cursor.h"
#include "core/feature.h"
#include "matcher/search_pattern.h"
#include "navigation/step_forward.h"
#include "pagefile/page_access.h"
#include "pagefile/save_offer.h"
#include "search/block_search.h"
#include "search/not_found.h"

namespace quor {
namespace {

uint8_t ByteUnderCursor(const EditorState& s) { return s.PageBuffer[static_cast<size_t>(s.CursorOffset)]; }

struct Candidate {
  int16_t Offset;
  int64_t Page;
};

// Why the fast path gives the same end state: once the page in memory holds no
// changes, every byte the walk below would still look at is the file's own (the
// pages it loads come from the file, and a candidate's restore only ever goes
// back to a page it loaded itself), and no save question can come up any more.
// From there the walk tries the starts one by one in its direction and ends on
// the first where the whole text matches and lies in the file, with its page
// loaded; when there is none, forward on the last byte of the file (also when a
// candidate runs past the end), backward on byte 0: exactly what a block scan of
// the file finds.
SearchEnd WalkThroughPages(Editor& ed, WalkDirection direction, SearchPath path) {
  auto& s = ed.State;
  const bool forward = direction == WalkDirection::kForward;
  const SearchPattern pattern(s.SearchText, s.SearchAnyByte);
  for (;;) {
    do {
      if (path == SearchPath::kInPiecesOnceUnchanged && !PageChanged(s)) {
        return forward ? SearchRestOfFile(ed) : SearchFileBackward(ed);
      }
      if (!(forward ? StepForward(ed) : StepBackward(ed))) {
        // ESC at the save question keeps the page, short of the end.
        const bool atEnd = forward ? s.CurrentPage == s.LastPage : s.CurrentPage == 0;
        return atEnd ? SearchEnd::kNotFound : SearchEnd::kStopped;
      }
    } while (!pattern.Accepts(0, ByteUnderCursor(s)));

    const Candidate candidate{s.CursorOffset, s.CurrentPage};
    bool equal = true;
    // The comparison runs to the end of the text even after a difference.
    for (size_t k = 1; k < pattern.Length(); ++k) {
      if (!StepForward(ed)) {
        if (forward) return s.CurrentPage == s.LastPage ? SearchEnd::kNotFound : SearchEnd::kStopped;
        // Backward, ESC at the save question stops the search on the first byte
        // of the page that stays (only a step off a page that is not the last can
        // be refused); the end of the file only ends this candidate.
        if (s.CurrentPage < s.LastPage) {
          MoveCursorTo(s, 0);
          return SearchEnd::kStopped;
        }
        equal = false;
        break;
      }
      if (!pattern.Accepts(k, ByteUnderCursor(s))) equal = false;
    }
    // The candidate's page comes back from the file when the comparison went on
    // into the next page: the page being left was loaded by the search itself and
    // is unchanged, so nothing is asked.
    MoveCursorTo(s, candidate.Offset);
    if (s.CurrentPage != candidate.Page) {
      GoToPage(ed, candidate.Page);
      s.CurrentPage = candidate.Page;
    }
    if (equal) return SearchEnd::kFound;
  }
}

}  // namespace

void SearchWalk(Editor& ed, WalkDirection direction, SearchPath path) {
  auto& s = ed.State;
  s.Redraw = true;
  if (s.SearchText.empty()) return;
  TellJumping(ed);
  if (WalkThroughPages(ed, direction, path) == SearchEnd::kNotFound) SayNotFound(ed);
}

}  // namespace quor
