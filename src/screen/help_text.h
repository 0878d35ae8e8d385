// SPDX-License-Identifier: MIT
#pragma once
// The key summary of the help window, and its second page with the keys the
// program has beyond it.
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

// The second page, one text per window row (16 rows; empty texts are blank
// rows). Row 15 is free for one more key.
constexpr std::array<std::string_view, 16> kMoreKeysLines = {
    "",
    "   Shift-F7      : search for hex bytes, as 7F 45 4C 46",
    "                   ?? for any byte, as 4D 5A ?? ?? 50 45",
    "   Shift-F8      : search backward for the same text",
    "   Ctrl-O        : back to before the last jump (16 back)",
    "   Alt-1..Alt-0  : F1..F10, for terminals that keep them",
    "   Ctrl-C        : end at once, saving nothing",
    "",
    "   Ctrl-T        : value row: 8-32 bit, 64 bit, float, off",
    "   Ctrl-E        : byte order: little-endian, big-endian",
    "   Ctrl-V        : type a value, as u32 0x1234 or f64 -0.1",
    "   Value types: u8 i8 u16 i16 u32 i32 u64 i64 f32 f64",
    "",
    "   Ctrl-N/Ctrl-R : with -c, next/previous difference",
    "",
    "   F1: the first page again; any other key closes",
};

}  // namespace quor
