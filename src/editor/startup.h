// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "core/editor.h"

namespace quor {

// One run from the command-line argument to the confirmed Quit. Every other way
// out is a ProgramStop.
void RunQuorlin(Editor& ed, const std::string& argument);

}  // namespace quor
