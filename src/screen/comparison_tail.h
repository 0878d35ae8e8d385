#pragma once
// The end of row 25 with --compare: the compared file's byte under the cursor
// and how many bytes of the page differ from it.
#include "core/editor.h"

namespace quor {

// The first column of the tail; it ends on column 79, since a write to the
// last cell of the screen would scroll it.
inline constexpr int kComparisonTailColumn = 57;

// Rewrites the tail from the page in memory and the cursor; nothing without --compare.
void ShowComparison(Editor& ed);

}  // namespace quor
