// SPDX-License-Identifier: MIT
#pragma once
// The end of the value row with --compare: the compared file's byte under the
// cursor and how many bytes of the page differ from it.
#include <string>

#include "core/editor_state.h"

namespace quor {

// "vs 4C  76    3 diff": the other file's byte in hexadecimal and decimal ("--"
// and "---" past its end) and the page's count; empty without --compare.
std::string ComparisonTail(const EditorState& s);

}  // namespace quor
