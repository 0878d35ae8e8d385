// SPDX-License-Identifier: MIT
#pragma once
// The key summary of the help window's first page, as the design has it.
#include <array>
#include <string_view>

namespace quor {

constexpr std::array<std::string_view, 10> kHelpLines = {
    "   F1 - HELP                  F2 - Switch Edit Mode",
    "   F3 - Undo Page             F4 - Undo Cursor",
    "   F5 - GO Adress (DEC)       F6 - GO Adress (HEX)",
    "   F7 - Search                F8 - Search Next",
    "   F9 - Copy Previous Input   F10- QUIT",
    "   HOME/END      : top/bottom of page",
    "   Ctrl-HOME/END : top/bottom of file",
    "   PgDn/PgUp     : next/previous page",
    "   ESC    : General Abort Key",
    "   Ctrl-P : Enter text control characters",
};

}  // namespace quor
