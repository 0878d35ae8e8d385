// SPDX-License-Identifier: MIT
#pragma once
// The value row, screen row 25: the bytes from the cursor read as numbers of
// each type, in the chosen byte order.
#include <string>
#include <string_view>

#include "core/editor.h"
#include "inspector/cursor_bytes.h"

namespace quor {

// Column 80 of the bottom row is never written: the cursor would pass the
// screen's edge there, and the screen would scroll.
constexpr int kValueRowWidth = 79;
// Every view fits in these columns, whatever the bytes; a tail that other
// features add begins after a blank, at column kViewWidth + 2.
constexpr int kViewWidth = 58;
constexpr int kTailWidth = kValueRowWidth - kViewWidth - 1;

// The view of these bytes: the byte order, then each type's value right-aligned
// in a field of fixed width, a dash where the bytes end before the value's last.
// Empty for kOff.
std::string ViewText(InspectorView view, ByteOrder order, const BytesAhead& bytes);

// The row as drawn: the view, and the tail (cut to kTailWidth) at its column.
std::string ValueRowText(std::string_view view, std::string_view tail);

// Draws the value row for the byte under the cursor, in attribute 7; blank
// when the view is off. The console's cursor and TextAttr stay as they were.
void ShowInspector(Editor& ed, std::string_view tail = {});

// Ctrl-T: the next view, off after the floats and the first again after off.
InspectorView NextView(InspectorView view);
// Ctrl-E.
ByteOrder OtherOrder(ByteOrder order);

}  // namespace quor
