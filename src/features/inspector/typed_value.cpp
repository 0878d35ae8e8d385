// SPDX-License-Identifier: MIT
#include "features/inspector/typed_value.h"

#include <utility>

#include "core/cursor.h"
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

void TypedValues::Type(Editor& ed, ByteOrder order) {
  auto& s = ed.State;
  s.Redraw = true;
  // The text as edited is offered again next time, after ESC and a refusal too.
  const TypedLine typed = ed.Type("Value:", LastText, kFieldLength);
  LastText = typed.Text;
  if (typed.Escaped || IsBlank(LastText)) return;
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
