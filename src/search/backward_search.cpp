// SPDX-License-Identifier: MIT
#include "search/backward_search.h"


namespace quor {

// Both directions share SearchWalk, which leaves the cursor alone when SearchText is empty.
void SearchBackwardBy(Editor& ed, SearchPath path) { SearchWalk(ed, WalkDirection::kBackward, path); }

void SearchBackward(Editor& ed) { SearchBackwardBy(ed, SearchPath::kInPiecesOnceUnchanged); }

}  // namespace quor
