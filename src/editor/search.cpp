#include "editor/search.h"

#include "editor/block_search.h"
#include "editor/step_forward.h"
#include "pagefile/page_access.h"
#include "pagefile/save_offer.h"
#include "screen/prompt_line.h"

namespace quor {
namespace {

uint8_t ByteUnderCursor(const EditorState& s) { return s.PageBuffer[static_cast<size_t>(s.CursorOffset)]; }

struct Candidate {
  int16_t Column, Row, Offset;
  int64_t Page;
};

}  // namespace

// Why the fast path gives the same end state: once the page in memory holds no
// changes, every byte the walk below would still look at is the file's own (the
// pages it loads come from the file, and a candidate's restore only ever goes
// back to a page it loaded itself), and no save question can come up any more.
// From there the walk ends on the first offset after the cursor where the whole
// text matches, or, when there is none (also when a candidate runs past the end),
// on the last byte of the file with the last page loaded: exactly what a block
// scan of the file finds.
void SearchStepByStep(Editor& ed, bool allowFastPath) {
  auto& s = ed.State;
  const std::string& text = s.SearchText;
  s.Redraw = true;
  if (text.empty()) return;
  const auto first = static_cast<uint8_t>(text[0]);
  for (;;) {
    do {
      if (allowFastPath && !PageChanged(s)) return SearchRestOfFile(ed);
      if (!StepForward(ed)) return;
    } while (ByteUnderCursor(s) != first);

    const Candidate candidate{s.CursorColumn, s.CursorRow, s.CursorOffset, s.CurrentPage};
    bool equal = true;
    for (size_t k = 1; k < text.size(); ++k) {
      if (!StepForward(ed)) return;
      if (ByteUnderCursor(s) != static_cast<uint8_t>(text[k])) equal = false;
    }
    s.CursorColumn = candidate.Column;
    s.CursorRow = candidate.Row;
    s.CursorOffset = candidate.Offset;
    if (s.CurrentPage != candidate.Page) {
      GoToPage(ed, candidate.Page);
      s.CurrentPage = candidate.Page;
    }
    if (equal) return;
  }
}

void SearchNext(Editor& ed) { SearchStepByStep(ed, true); }

void Search(Editor& ed) {
  auto& s = ed.State;
  s.SearchText = PromptInput(ed, 15, "Search:", s.SearchText, 50);
  if (s.InputAborted) {
    s.Redraw = true;
    return;
  }
  SearchNext(ed);
}

}  // namespace quor
