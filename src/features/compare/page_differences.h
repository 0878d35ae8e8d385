// SPDX-License-Identifier: MIT
#pragma once
// The page in memory against the file compared with, byte by byte: what the
// marks, the count on row 25 and the walk to the next difference agree on.
#include "core/editor_state.h"
#include "features/compare/other_file.h"

namespace quor {

// Whether the page's byte at offset differs from the other file's byte at the
// same file offset; a byte past the other file's end differs.
inline bool DiffersFromOther(const EditorState& s, const OtherFile& other, int offset) {
  const auto at = static_cast<size_t>(offset);
  return offset >= other.Length() || s.PageBuffer[at] != other.PageBytes()[at];
}

// How many of the page's bytes differ.
inline int DifferencesOnPage(const EditorState& s, const OtherFile& other) {
  int count = 0;
  for (int offset = 0; offset < s.PageLength; ++offset) count += DiffersFromOther(s, other, offset) ? 1 : 0;
  return count;
}

}  // namespace quor
