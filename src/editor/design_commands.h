// SPDX-License-Identifier: MIT
#pragma once
// The editor's own keys as the design has them: moving about, typing, the
// function keys but the search's.
#include <vector>

#include "core/command.h"

namespace quor {

std::vector<Command> DesignCommands();

}  // namespace quor
