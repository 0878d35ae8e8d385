// SPDX-License-Identifier: MIT
#pragma once
// The browser's key loop: the range and view rules, then one key from the key table.
#include "chooser/chooser_state.h"

namespace quor {

// Keeps SelectedEntry within the list and the view around it.
void ApplyRangeAndView(Chooser& c);

// Runs until a key ends the loop: ESC, Enter on a file, Enter on a directory
// that could be entered, or F10 (the last two set Rescan).
void RunKeyLoop(Chooser& c);

}  // namespace quor
