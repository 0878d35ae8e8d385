// SPDX-License-Identifier: MIT
#include "search/search.h"

#include "screen/prompt_line.h"
#include "search/search_walk.h"

namespace quor {

void SearchStepByStep(Editor& ed, bool allowFastPath, size_t blockBytes, int workers) {
  SearchWalk(ed, WalkDirection::kForward, allowFastPath, blockBytes, workers);
}

void SearchNext(Editor& ed) { SearchStepByStep(ed, true); }

void Search(Editor& ed) {
  auto& s = ed.State;
  s.SearchText = PromptInput(ed, 15, "Search:", s.SearchText, 50);
  // Typed as a text, every byte counts.
  s.SearchAnyByte.clear();
  s.SearchTypedInHex = false;
  if (s.InputAborted) {
    s.Redraw = true;
    return;
  }
  SearchNext(ed);
}

}  // namespace quor
