// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"
#include "search/block_search.h"
#include "search/search_walk.h"

namespace quor {

// Shift-F8: searches backward for SearchText from the byte before the cursor, to
// the first byte of the nearest match that begins before it, or to byte 0.
void SearchBackward(Editor& ed);

// The backward search by either path: through the pages it steps byte by byte
// back through GoToPage, each candidate compared forward as F8 compares it.
// Shift-F8 takes the block search once the page in memory holds no changes;
// tests compare it with the walk through the pages.
void SearchBackwardBy(Editor& ed, SearchPath path);

}  // namespace quor
