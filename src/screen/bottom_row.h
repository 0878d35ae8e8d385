// SPDX-License-Identifier: MIT
#pragma once
// Row 25, blank in the design: what the features put there (the value row, and
// with --compare its tail), redrawn with every key.
#include <string>
#include <string_view>

#include "core/editor.h"

namespace quor {

// The row as drawn: the view (cut to its width), and the tail (cut to its own)
// from its column after a blank.
std::string BottomRowLine(std::string_view view, std::string_view tail);

// Draws row 25 in attribute 7; blank when no feature has anything for it. The
// console's cursor and TextAttr stay as they were.
void ShowBottomRow(Editor& ed);

// Draws `line` on row 25 in the same way; long work shows its share done there.
void DrawBottomRow(Console& con, std::string_view line);

}  // namespace quor
