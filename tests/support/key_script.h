// SPDX-License-Identifier: MIT
#pragma once
// Key scripts for tests: "F2 4 1 PgDn Y" as the PC keys a user would type.
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace quor::test {

// Names: F1..F12, Home, End, PgUp, PgDn, Up, Down, Left, Right, Ins, Del,
// Ctrl-Home, Ctrl-End, Ctrl-Left, Ctrl-Right, Esc, Enter, Tab, Backspace, Space,
// Ctrl-A..Ctrl-Z, #N (the character code N); any other token is one character
// (UTF-8, given as its code page 437 code).
std::vector<PcKey> ParseKeyScript(std::string_view script);

// The key script that types this text at a prompt: "u32 7" gives "u 3 2 Space 7".
std::string Spelled(std::string_view text);

}  // namespace quor::test
