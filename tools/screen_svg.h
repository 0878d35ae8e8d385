// SPDX-License-Identifier: MIT
#pragma once
// The virtual screen as an SVG picture, in the PC's colours and glyphs.
#include <string>

#include "console/terminal.h"

namespace quor {

std::string ScreenToSvg(const ScreenCells& cells);

}  // namespace quor
