// SPDX-License-Identifier: MIT
#pragma once
// Ctrl-O: back to where the cursor stood before a jump.
#include "core/editor.h"

namespace quor {

// Called by every command that jumps (a search, a go-to, Ctrl-Home, Ctrl-End),
// before it moves the cursor: the place it leaves. The oldest of 16 is forgotten.
void RememberPlace(EditorState& s);

// Ctrl-O: the cursor goes back to the place remembered last, crossing pages with
// the save question as any page change does; a place kept by ESC there stays
// remembered. With nothing remembered it beeps and nothing moves.
void JumpBack(Editor& ed);

}  // namespace quor
