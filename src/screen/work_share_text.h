// SPDX-License-Identifier: MIT
#pragma once
// Row 25's text while long work runs: "2.00 GiB of 8.00 GiB (25%), about 6 s
// left. ESC stops."
#include <string>

#include "core/user_interface.h"

namespace quor {

std::string WorkShareText(const WorkShare& share);

}  // namespace quor
