// SPDX-License-Identifier: MIT
#include "search/backward_search.h"

#include "search/search_walk.h"

namespace quor {

void SearchBackStepByStep(Editor& ed, bool allowFastPath, size_t blockBytes, int workers) {
  SearchWalk(ed, WalkDirection::kBackward, allowFastPath, blockBytes, workers);
}

void SearchBackward(Editor& ed) { SearchBackStepByStep(ed, true); }

}  // namespace quor
