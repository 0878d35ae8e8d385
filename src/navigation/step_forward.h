// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

// Moves the cursor one byte on, into the next page from a page's last byte (which
// offers to save a changed page first). False when the cursor stayed: on the last
// byte of the file, or when the user kept a changed page with ESC.
bool StepForward(Editor& ed);

// The mirror for the backward search: one byte back, into the previous page from
// a page's first byte. False on byte 0 of the file, and when the user stays on
// the page.
bool StepBackward(Editor& ed);

}  // namespace quor
