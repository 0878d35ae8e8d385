// SPDX-License-Identifier: MIT
#include "search/backward_search.h"

#include "search/search_walk.h"

namespace quor {

void SearchBackStepByStep(Editor& ed, bool allowFastPath) {
  SearchWalk(ed, WalkDirection::kBackward, allowFastPath);
}

void SearchBackward(Editor& ed) { SearchBackStepByStep(ed, true); }

}  // namespace quor
