// SPDX-License-Identifier: MIT
#pragma once
// Row 25 as the editor shows it: the value row, and with --compare its tail.
#include "inspector/inspector_row.h"
#include "screen/comparison_tail.h"

namespace quor {

inline void ShowBottomRow(Editor& ed) { ShowInspector(ed, ComparisonTail(ed.State)); }

}  // namespace quor
