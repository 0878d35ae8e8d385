// SPDX-License-Identifier: MIT
#pragma once
// A screen as the terminal benchmark hands it to the floor programs: the 80 x 25
// cells row by row, each its code page 437 code and then its attribute byte,
// followed by the cursor's column and row (1-based), one byte each.
#include "console/terminal.h"

namespace bench {

inline constexpr int kScreenFileCells = quor::kScreenWidth * quor::kScreenHeight;
inline constexpr int kScreenFileSize = 2 * kScreenFileCells + 2;

}  // namespace bench
