// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "editor/quorlin.h"

namespace quor {

// One run from the command-line argument to the confirmed Quit. Every other way
// out is a ProgramStop, whose message is on the screen when it leaves.
void RunQuorlin(Quorlin& q, const std::string& argument);

}  // namespace quor
