// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"
#include "search/block_search.h"
#include "search/search_walk.h"

namespace quor {

// F7: asks for a text and searches forward from the byte after the cursor.
void Search(Editor& ed);
// F8: the same search with the text typed last.
void SearchNext(Editor& ed);

// The forward search by either path; F8 takes the block search once the page
// in memory holds no changes, and tests compare it with the walk through the pages.
void SearchForwardBy(Editor& ed, SearchPath path);

}  // namespace quor
