// SPDX-License-Identifier: MIT
#pragma once
// The file's bytes from the cursor on, as the user would see them page by page.
#include <array>
#include <cstdint>

#include "core/editor.h"

namespace quor {

struct BytesAhead {
  std::array<uint8_t, 8> Bytes{};
  int Count = 0;  // fewer than asked only where the file ends (or cannot be read)
};

// Up to `wanted` (at most 8) bytes from the byte under the cursor: the page in
// memory with its edits, then the file's bytes past the page, never past
// FileSize. A read of those that fails gives fewer bytes, not a stop: the
// values they would make show as unknown.
BytesAhead BytesFromCursor(const Editor& ed, int wanted);

}  // namespace quor
