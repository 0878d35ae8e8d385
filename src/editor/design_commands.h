// SPDX-License-Identifier: MIT
#pragma once
// The editor's own keys as the design has them: moving about, typing, the
// function keys but the search's; and the help window's lines for the keys the
// console reads itself (Alt with a digit, Ctrl-C).
#include <string_view>
#include <vector>

#include "core/command.h"

namespace quor {

std::vector<Command> DesignCommands();
std::vector<std::string_view> ConsoleKeysHelpLines();

}  // namespace quor
