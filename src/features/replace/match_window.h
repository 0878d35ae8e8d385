// SPDX-License-Identifier: MIT
#pragma once
// Ctrl-Q L's window, laid over the grid as the help window is: how many
// matches there are, and their offsets in hexadecimal and decimal with the
// bytes from each, a window's page of them at a time.
#include <cstdint>
#include <optional>
#include <string>

#include "core/editor.h"
#include "features/replace/match_count.h"

namespace quor {

// Shows the window until ESC, or Enter, which gives the chosen match's
// offset. Up, Down, PgUp, PgDn, Home and End choose. `what` names the text.
std::optional<int64_t> ChooseMatch(Editor& ed, const MatchCount& count, const std::string& what);

}  // namespace quor
