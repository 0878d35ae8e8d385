// SPDX-License-Identifier: MIT
#include "search/backward_search.h"


namespace quor {

void SearchBackwardBy(Editor& ed, SearchPath path, size_t blockBytes, int workers) {
  SearchWalk(ed, WalkDirection::kBackward, path, blockBytes, workers);
}

void SearchBackward(Editor& ed) { SearchBackwardBy(ed, SearchPath::kInPiecesOnceUnchanged); }

}  // namespace quor
