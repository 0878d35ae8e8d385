// SPDX-License-Identifier: MIT
#pragma once
// Ctrl-Q M's window: the markers laid over the grid as the help window is,
// one line each: its number, offset in hexadecimal and decimal, the bytes
// there and the note; row 23 shows the chosen one's whole note.
#include <optional>

#include "core/editor.h"
#include "features/places/marker_book.h"

namespace quor {

// Shows the window until ESC, or Enter on a marker the file still reaches,
// whose number it gives (Enter on one past the end beeps). Up, Down, Home and
// End choose; Del removes the chosen marker after asking, and the window
// closes when none is left. What the store refused is said on row 23 after.
std::optional<int> ChooseMarker(Editor& ed, MarkerBook& book);

}  // namespace quor
