// SPDX-License-Identifier: MIT
#include "navigation/jump_back.h"

#include <algorithm>

#include "navigation/place_cursor.h"

namespace quor {

void RememberPlace(EditorState& s) {
  auto& places = s.Places;
  const int64_t here = CursorAt(s);
  // A jump from where the last one came back to needs no second entry.
  if (places.Count > 0 && places.Offsets[static_cast<size_t>(places.Count - 1)] == here) return;
  if (places.Count == PlaceHistory::kMost) {
    std::copy(places.Offsets.begin() + 1, places.Offsets.end(), places.Offsets.begin());
    --places.Count;
  }
  places.Offsets[static_cast<size_t>(places.Count++)] = here;
}

void Places::Jumping(Editor& ed, int64_t) { RememberPlace(ed.State); }

void JumpBack(Editor& ed) {
  auto& s = ed.State;
  auto& places = s.Places;
  const int64_t here = CursorAt(s);
  // A place the cursor is on already is no way back.
  while (places.Count > 0 && places.Offsets[static_cast<size_t>(places.Count - 1)] == here) --places.Count;
  if (places.Count == 0) {
    ed.Ui.Beep();
    return;
  }
  if (PlaceCursorAt(ed, places.Offsets[static_cast<size_t>(places.Count - 1)])) --places.Count;
}

}  // namespace quor
