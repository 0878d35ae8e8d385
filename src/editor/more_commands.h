// SPDX-License-Identifier: MIT
#pragma once
// The keys beyond the design: the way back after a jump, the value row and
// typed values, the walk to the differences; and the help window's lines for
// them and for the keys the console reads (Alt with a digit, Ctrl-C).
#include <string_view>
#include <vector>

#include "core/command.h"

namespace quor {

std::vector<std::string_view> ConsoleKeysHelpLines();
std::vector<Command> CompareCommands();
std::vector<std::string_view> CompareHelpLines();

}  // namespace quor
