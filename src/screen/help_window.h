// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

// Shows the key summary over the grid and waits for one key, which is discarded.
// F1 turns to the second page, with the keys beyond the summary, and back.
void ShowHelp(Editor& ed);

}  // namespace quor
