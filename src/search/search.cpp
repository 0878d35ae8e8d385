// SPDX-License-Identifier: MIT
#include "search/search.h"

#include <algorithm>
#include <string>

#include "screen/prompt_line.h"
#include "search/search_walk.h"

namespace quor {

void SearchStepByStep(Editor& ed, bool allowFastPath) {
  SearchWalk(ed, WalkDirection::kForward, allowFastPath);
}

void SearchNext(Editor& ed) { SearchStepByStep(ed, true); }

void Search(Editor& ed) {
  auto& s = ed.State;
  // A byte that stands for any byte has no form here ("?" is a question mark):
  // a masked text is not offered, as it would search for something else.
  const bool masked = std::find(s.SearchAnyByte.begin(), s.SearchAnyByte.end(), true) != s.SearchAnyByte.end();
  const std::string offered = masked ? std::string() : s.SearchText;
  const std::string answer = PromptInput(ed, 15, "Search:", offered, 50);
  // ESC keeps the text as edited; one left as offered keeps the last search as it was.
  if (!s.InputAborted || answer != offered) {
    s.SearchText = answer;
    // Typed as a text, every byte counts.
    s.SearchAnyByte.clear();
    s.SearchTypedInHex = false;
  }
  if (s.InputAborted) {
    s.Redraw = true;
    return;
  }
  SearchNext(ed);
}

}  // namespace quor
