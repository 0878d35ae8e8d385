// SPDX-License-Identifier: MIT
#pragma once
// The search's rows of the command table (F7, F8, Shift-F7, Shift-F8), and its
// lines on the help window's later pages.
#include <string_view>
#include <vector>

#include "core/command.h"

namespace quor {

std::vector<Command> SearchCommands();
std::vector<std::string_view> SearchHelpLines();

}  // namespace quor
