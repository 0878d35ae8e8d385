// SPDX-License-Identifier: MIT
#include "features/inspector/typed_value.h"

#include <utility>

#include "core/cursor.h"
#include "features/inspector/block_sum.h"
#include "features/inspector/value_text.h"

namespace quor {
namespace {

// "u64 0xFFFFFFFFFFFFFFFF" and "f64 -2.2250738585072014e-308" with room to spare.
constexpr int kFieldLength = 40;

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string NoRoom(const EditorState& s, ValueType type, int left) {
  const int width = ValueWidth(type);
  const char* end = s.LoadedPage == s.LastPage ? "file" : "page";
  return std::string(ValueTypeName(type)) + " needs " + std::to_string(width) + " bytes; " + std::to_string(left) +
         (left == 1 ? " byte is" : " bytes are") + " left to the end of the " + end;
}

}  // namespace

// The bytes are checked to have room before the block is walked: a long walk
// for a value that could not be written would be for nothing.
void TypedValues::TypeSum(Editor& ed, ByteOrder order, const SumAsked& asked) {
  auto& s = ed.State;
  if (const std::optional<std::string> refusal = SumTypeRefusal(asked)) return ed.Ui.Notice(*refusal);
  const int width = ValueWidth(asked.Type);
  const int left = s.PageLength - s.CursorOffset;
  if (width > left) return ed.Ui.Notice(NoRoom(s, asked.Type, left));
  const std::optional<uint64_t> sum = SumOfBlock(ed, asked);
  if (!sum) return;
  StoreBits(*sum, width, order, s.PageBuffer.data() + s.CursorOffset);
  LastType = asked.Type;
  MoveCursorTo(s, s.CursorOffset + width - 1);
}

void TypedValues::Type(Editor& ed, ByteOrder order) {
  auto& s = ed.State;
  s.Redraw = true;
  // The text as edited is offered again next time, after ESC and a refusal too.
  const TypedLine typed = ed.Type("Value:", LastText, kFieldLength);
  LastText = typed.Text;
  if (typed.Escaped || IsBlank(LastText)) return;
  if (const std::optional<SumAsked> asked = AskedForSum(LastText, LastType)) return TypeSum(ed, order, *asked);
  const ValueParse parsed = ParseValue(LastText, LastType);
  // A refusal is said on row 23, with a beep, at the redraw that follows.
  if (!parsed.Value) return ed.Ui.Notice(parsed.Error);
  const ValueType type = parsed.Value->Type;
  const int width = ValueWidth(type);
  const int left = s.PageLength - s.CursorOffset;
  if (width > left) return ed.Ui.Notice(NoRoom(s, type, left));
  StoreBits(parsed.Value->Bits, width, order, s.PageBuffer.data() + s.CursorOffset);
  LastType = type;
  MoveCursorTo(s, s.CursorOffset + width - 1);
}

}  // namespace quor
