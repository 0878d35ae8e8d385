// SPDX-License-Identifier: MIT
#pragma once
// The value row, screen row 25: the bytes from the cursor read as numbers of
// each type, in the chosen byte order.
#include <string>
#include <string_view>

#include "core/editor.h"
#include "core/feature.h"
#include "inspector/cursor_bytes.h"

namespace quor {

// Row 25's view as the value row fills it, for the byte under the cursor.
class ValueRow : public Feature {
 public:
  void BottomRow(const Editor& ed, BottomRowText& row) const override;
};

// The view of these bytes: the byte order, then each type's value right-aligned
// in a field of fixed width, a dash where the bytes end before the value's last;
// every view fits in kBottomRowViewWidth columns, whatever the bytes. Empty for kOff.
std::string ViewText(InspectorView view, ByteOrder order, const BytesAhead& bytes);

// Ctrl-T: the next view, off after the floats and the first again after off.
InspectorView NextView(InspectorView view);
// Ctrl-E.
ByteOrder OtherOrder(ByteOrder order);

}  // namespace quor
