// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

// Shows the page under the cursor and handles keys until Quit is confirmed.
void CommandLoop(Editor& ed);

}  // namespace quor
