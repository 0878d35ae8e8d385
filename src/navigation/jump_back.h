// SPDX-License-Identifier: MIT
#pragma once
// Ctrl-O: back to where the cursor stood before a jump.
#include "core/editor.h"
#include "core/feature.h"

namespace quor {

// The places before the jumps: every command that jumps (a search, a go-to,
// Ctrl-Home, Ctrl-End, a walk to a difference) tells the features before it
// moves the cursor.
class Places : public Feature {
 public:
  void Jumping(Editor& ed, int64_t from) override;
};

// The place a jump leaves. The oldest of 16 is forgotten.
void RememberPlace(EditorState& s);

// Ctrl-O: the cursor goes back to the place remembered last, crossing pages with
// the save question as any page change does; a place kept by ESC there stays
// remembered. With nothing remembered it beeps and nothing moves.
void JumpBack(Editor& ed);

}  // namespace quor
