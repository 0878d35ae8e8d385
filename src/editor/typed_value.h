// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

// Ctrl-V: asks for "TYPE NUMBER" and writes the value's bytes, in the chosen
// byte order, over the bytes from the cursor, as typed bytes of the page; the
// cursor ends on the last of them. Anything it cannot write is refused on
// row 23, and nothing changes.
void TypeValue(Editor& ed);

}  // namespace quor
