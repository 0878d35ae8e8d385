// SPDX-License-Identifier: MIT
#pragma once
// The cursor as the model keeps it: the byte's offset in the page and its column
// and row in the grid always say the same.
#include <cstdint>

#include "core/editor_state.h"

namespace quor {

// Puts the cursor on byte `offset` of the page in memory (0 to 127): its
// column, row and offset in step.
inline void MoveCursorTo(EditorState& s, int offset) {
  s.CursorOffset = static_cast<int16_t>(offset);
  s.CursorColumn = static_cast<int16_t>(offset % 8);
  s.CursorRow = static_cast<int16_t>(offset / 8);
}

// The file offset of the byte under the cursor.
inline int64_t CursorAt(const EditorState& s) { return s.CurrentPage * PAGE_SIZE + s.CursorOffset; }

}  // namespace quor
