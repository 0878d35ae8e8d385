// SPDX-License-Identifier: MIT
#pragma once
// The small writers every screen routine uses.
#include <string_view>

#include "console/console.h"
#include "core/text.h"

namespace quor {

// Writes at most 80 characters at the console cursor in TextAttr.
void WriteText(Console& con, std::string_view text);
// The same, then a line end.
void WriteLine(Console& con, std::string_view text);

}  // namespace quor
