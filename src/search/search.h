// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"
#include "search/block_search.h"

namespace quor {

// F7: asks for a text and searches forward from the byte after the cursor.
void Search(Editor& ed);
// F8: the same search with the text typed last.
void SearchNext(Editor& ed);

// The search as the user's own page moves take it: byte by byte through
// StepForward and GoToPage. SearchNext uses it only as long as the page in
// memory holds changes; tests compare it with the fast path.
void SearchStepByStep(Editor& ed, bool allowFastPath = false);

}  // namespace quor
