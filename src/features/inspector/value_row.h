// SPDX-License-Identifier: MIT
#pragma once
// The value row, screen row 25: the bytes from the cursor read as numbers of
// each type, in the chosen byte order (Ctrl-T, Ctrl-E); and Ctrl-V, which types
// a value over them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"
#include "core/feature.h"
#include "features/inspector/cursor_bytes.h"
#include "features/inspector/typed_value.h"
#include "features/inspector/value_bytes.h"

namespace quor {

// What the value row shows; Ctrl-T goes through them in this order.
enum class InspectorView : uint8_t { kSmallIntegers, kWideIntegers, kHex, kFloats, kOff };

class ValueRow : public Feature {
 public:
  std::vector<Command> Commands() override;
  std::vector<std::string_view> HelpLines() const override;
  // Row 25's view, for the byte under the cursor.
  void BottomRow(const Editor& ed, BottomRowText& row) const override;
  // The bytes at the cursor as an offset (Ctrl-G): 64-bit in the 64-bit view,
  // 32-bit in every other, in the chosen byte order.
  std::optional<CursorNumber> NumberAtCursor(const Editor& ed) const override;

  InspectorView View = InspectorView::kSmallIntegers;
  ByteOrder Order = ByteOrder::kLittleEndian;
  TypedValues Typed;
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
