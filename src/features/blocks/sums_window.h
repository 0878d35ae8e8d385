// SPDX-License-Identifier: MIT
#pragma once
// The sums of a block in a window drawn as the help window is, but as wide as
// the screen's frame allows, so that SHA-256's 64 digits stand on one line and
// can be copied from the terminal. Any key closes it.
#include <string>
#include <vector>

#include "console/console.h"
#include "core/range_source.h"
#include "filewalk/range_sums.h"

namespace quor {

// The window's lines, top to bottom.
std::vector<std::string> SumsLines(ByteRange block, const RangeSums& sums);

// Shows the lines over the grid and waits for a key, which is discarded.
void ShowSums(Console& con, const std::vector<std::string>& lines);

}  // namespace quor
