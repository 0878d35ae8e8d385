// SPDX-License-Identifier: MIT
#pragma once
#include "editor/quorlin.h"

namespace quor {

// Shows the page under the cursor and handles keys until Quit is confirmed.
void CommandLoop(Quorlin& q);

}  // namespace quor
