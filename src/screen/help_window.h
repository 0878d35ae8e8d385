#pragma once
#include "core/editor.h"

namespace quor {

// Shows the key summary over the grid and waits for one key, which is discarded.
void ShowHelp(Editor& ed);

}  // namespace quor
