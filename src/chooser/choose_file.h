// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "console/console.h"

namespace quor {

// Turns the command-line argument into the absolute path of the file to edit;
// empty when there is nothing to edit.
std::string ChooseFile(Console& con, const std::string& argument);

}  // namespace quor
