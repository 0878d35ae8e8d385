// SPDX-License-Identifier: MIT
#include "features/inspector/value_row.h"

#include <span>

#include "core/text.h"
#include "features/inspector/value_bytes.h"
#include "features/inspector/value_text.h"
#include "features/inspector/value_type.h"

namespace quor {
namespace {

// Turns the bytes at the cursor into the text of the value row and handles the keys that change
// it. Constant tables list the labelled groups of fields for each view; ViewText walks the table
// that GroupsOf picks, loads each field's bits in the chosen byte order, formats them and pads
// them, so the columns stay put as the cursor moves. Ctrl-T and Ctrl-E change only View and Order,
// which BottomRow and NumberAtCursor read afterwards, so the row and the number at the cursor
// agree on the byte order.
struct Field {
  ValueType Type;
  int Width;          // the longest text the type's values give
  bool Hex = false;   // unsigned, in as many hexadecimal digits as the value has bytes, leading zeros written
};

struct Group {
  std::string_view Label;
  std::span<const Field> Fields;
};

constexpr Field k8[] = {{ValueType::kU8, 3}, {ValueType::kI8, 4}};
constexpr Field k16[] = {{ValueType::kU16, 5}, {ValueType::kI16, 6}};
constexpr Field k32[] = {{ValueType::kU32, 10}, {ValueType::kI32, 11}};
// Both come to 20 columns: 18446744073709551615 has 20 digits, and -9223372036854775808 has 19 and
// a sign.
constexpr Field k64[] = {{ValueType::kU64, 20}, {ValueType::kI64, 20}};
// Nine significant digits at most for a float and seventeen for a double, with
// the sign, the point and the exponent.
constexpr Field kF32[] = {{ValueType::kF32, 15}};
// The sign, 17 digits, the point and five for "e-308" make 24; for a float, 1 + 9 + 1 and four for
// "e-38" make 15.
constexpr Field kF64[] = {{ValueType::kF64, 24}};
// As readelf, objdump and data sheets print addresses and fields.
constexpr Field kX16[] = {{ValueType::kU16, 4, true}};
constexpr Field kX32[] = {{ValueType::kU32, 8, true}};
constexpr Field kX64[] = {{ValueType::kU64, 16, true}};

// Integers by width, each unsigned and then signed.
constexpr Group kSmall[] = {{"8:", k8}, {"16:", k16}, {"32:", k32}};
constexpr Group kWide[] = {{"64:", k64}};
constexpr Group kFloats[] = {{"f32:", kF32}, {"f64:", kF64}};
// A blank more between the groups, since the digits fill their fields: "x16: 61D0  x32: ...".
constexpr Group kHex[] = {{"x16:", kX16}, {" x32:", kX32}, {" x64:", kX64}};

// The spans point into constant tables and stay valid after the call. Off gives an empty span.
std::span<const Group> GroupsOf(InspectorView view) {
  switch (view) {
    case InspectorView::kSmallIntegers: return kSmall;
    case InspectorView::kWideIntegers: return kWide;
    case InspectorView::kHex: return kHex;
    case InspectorView::kFloats: return kFloats;
    case InspectorView::kOff: break;
  }
  return {};
}

// Text longer than the field is appended whole, not cut. The size test also keeps the unsigned
// subtraction from wrapping round.
void AppendRightAligned(std::string& row, const std::string& text, int width) {
  if (static_cast<int>(text.size()) < width) row.append(static_cast<size_t>(width) - text.size(), ' ');
  row += text;
}

}  // namespace

std::string ViewText(InspectorView view, ByteOrder order, const BytesAhead& bytes) {
  if (view == InspectorView::kOff) return {};
  std::string row = order == ByteOrder::kLittleEndian ? "LE" : "BE";
  for (const Group& group : GroupsOf(view)) {
    row += ' ';
    row += group.Label;
    for (const Field& field : group.Fields) {
      const int width = ValueWidth(field.Type);
      std::string value = "-";
      // LoadBits reads width bytes without a check, so this test comes first. Each field is tested
      // by itself: with 3 bytes ahead the 16-bit fields show numbers and the 32-bit ones a dash.
      if (bytes.Count >= width) {
        const uint64_t bits = LoadBits(bytes.Bytes.data(), width, order);
        // The cast keeps all 64 bits, so a u64 with its top bit set still gives its own
        // hexadecimal digits.
        value = field.Hex ? HexString(static_cast<int64_t>(bits), field.Width) : FormatValue(field.Type, bits);
      }
      row += ' ';
      AppendRightAligned(row, value, field.Width);
    }
  }
  return row;
}

std::vector<Command> ValueRow::Commands() {
  return {
      {OnKey(Plain(kKeyCtrlT)), kNeedsNothing, [this](Editor&) { View = NextView(View); }, "Ctrl-T", "Ctrl-T"},
      {OnKey(Plain(kKeyCtrlE)), kNeedsNothing, [this](Editor&) { Order = OtherOrder(Order); }, "Ctrl-E", "Ctrl-E"},
      {OnKey(Plain(kKeyCtrlV)), kNeedsByte | kNeedsWritableFile, [this](Editor& ed) { Typed.Type(ed, Order); },
       "Ctrl-V", "Ctrl-V", "", "View only: no value can be typed"},
  };
}

std::vector<std::string_view> ValueRow::HelpLines() const {
  return {
      "",
      "   Ctrl-T        : value row: 8-32 bit, 64 bit, hex in 16,",
      "                   32 and 64 bit, float, off",
      "   Ctrl-E        : byte order: little-endian, big-endian",
      "   Ctrl-V        : type a value, as u32 0x1234 or f64 -0.1",
      "                   or a block's sum, as u32 crc32",
      "   Value types: u8 i8 u16 i16 u32 i32 u64 i64 f32 f64",
  };
}

void ValueRow::BottomRow(const Editor& ed, BottomRowText& row) const {
  // Eight bytes are the widest type's, so one fetch serves every view.
  row.View = ViewText(View, Order, BytesFromCursor(ed, 8));
}

std::optional<CursorNumber> ValueRow::NumberAtCursor(const Editor& ed) const {
  CursorNumber number;
  // The hex view gives 4 too, although it also shows a 64-bit field.
  number.Width = View == InspectorView::kWideIntegers ? 8 : 4;
  const BytesAhead bytes = BytesFromCursor(ed, number.Width);
  // Near the end of the file a number still comes back, with Whole false and Value not set from
  // the bytes, so Whole has to be looked at first.
  number.Whole = bytes.Count == number.Width;
  if (number.Whole) number.Value = LoadBits(bytes.Bytes.data(), number.Width, Order);
  return number;
}

InspectorView NextView(InspectorView view) {
  switch (view) {
    case InspectorView::kSmallIntegers: return InspectorView::kWideIntegers;
    case InspectorView::kWideIntegers: return InspectorView::kHex;
    case InspectorView::kHex: return InspectorView::kFloats;
    case InspectorView::kFloats: return InspectorView::kOff;
    case InspectorView::kOff: break;
  }
  return InspectorView::kSmallIntegers;
}

ByteOrder OtherOrder(ByteOrder order) {
  return order == ByteOrder::kLittleEndian ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
}

}  // namespace quor
