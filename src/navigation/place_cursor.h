// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "core/cursor.h"
#include "core/editor.h"

namespace quor {

// Puts the cursor on a byte of the file, making its page the one in memory
// through GoToPage (which offers to save a changed page first). False when the
// user kept the page in memory (ESC at the save question, or a save the file no
// longer allowed): the cursor stays where it was.
bool PlaceCursorAt(Editor& ed, int64_t offset);

}  // namespace quor
