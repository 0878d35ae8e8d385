#pragma once
#include <cstddef>

#include "core/editor.h"

namespace quor {

// How much of the file one read takes. Tests pass small blocks to put their edges anywhere.
inline constexpr size_t kSearchBlockBytes = size_t{1} << 20;

// Both search the file for SearchText in large blocks and skip the holes of a
// sparse file where no match can lie. The page in memory must hold no changes.
// ESC typed meanwhile stops them on the start they have tried last; the position
// field shows how far they have come. A failed read stops the program.

// From the byte after the cursor: the cursor ends on the match, or on the last
// byte of the file when there is none.
void SearchRestOfFile(Editor& ed, size_t blockBytes = kSearchBlockBytes);
// From the byte before the cursor back: the cursor ends on the first byte of the
// nearest match that begins before it, or on byte 0 when there is none.
void SearchFileBackward(Editor& ed, size_t blockBytes = kSearchBlockBytes);

}  // namespace quor
