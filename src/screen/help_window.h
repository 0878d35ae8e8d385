// SPDX-License-Identifier: MIT
#pragma once
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/editor.h"

namespace quor {

// Rows of the window.
inline constexpr int kHelpWindowRows = 16;

// The pages after the first, made from the command table's help lines in the
// order they were added, one text per window row: blank rows are empty texts,
// the last row says what F1 does next. A page ends before the group of lines
// (from a blank line on) that would not fit on it.
std::vector<std::vector<std::string_view>> LaterHelpPages(const CommandTable& table);

// Shows the key summary over the grid and waits for one key, which is discarded.
// F1 turns to the next page, with the keys beyond the summary, and from the
// last back to the first.
void ShowHelp(Editor& ed);

}  // namespace quor
