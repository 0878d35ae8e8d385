// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"
#include "search/block_search.h"

namespace quor {

// Shift-F8: searches backward for SearchText from the byte before the cursor, to
// the first byte of the nearest match that begins before it, or to byte 0.
void SearchBackward(Editor& ed);

// The backward search as the user's own page moves take it: byte by byte back
// through GoToPage, each candidate compared forward as F8 compares it. Shift-F8
// uses it only as long as the page in memory holds changes; tests compare it with
// the block path.
void SearchBackStepByStep(Editor& ed, bool allowFastPath = false);

}  // namespace quor
