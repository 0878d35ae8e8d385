#pragma once
#include "core/editor.h"

namespace quor {

// Searches the rest of the file for SearchText in large blocks, from the byte
// after the cursor, and puts the cursor on the match, or on the last byte of the
// file when there is none. The page in memory must hold no changes. ESC typed
// meanwhile stops it on the byte it has reached.
void SearchRestOfFile(Editor& ed);

}  // namespace quor
