// SPDX-License-Identifier: MIT
// Ctrl-Q G, a place typed as an expression, and Ctrl-G, the offset stored at
// the cursor.
#include "core/cursor.h"
#include "core/editor.h"
#include "features/places/place_context.h"
#include "features/places/places.h"

namespace quor {
namespace {

// Room for a 64-bit offset in hexadecimal and a term after it.
constexpr int kMostPlaceText = 24;
// A reason before the prompt leaves the field that room.
constexpr size_t kReasonWidth = 80 - 3 - kMostPlaceText - 8;

}  // namespace

void Places::GoToTyped(Editor& ed) {
  auto& s = ed.State;
  std::string prompt = "Go to:";
  for (;;) {
    const TypedLine typed = ed.Type(prompt, typedPlace_, kMostPlaceText);
    typedPlace_ = typed.Text;
    s.Redraw = true;
    if (typed.Escaped) return;
    const Place place = PlaceOf(typed.Text, ContextOf(ed.File, s.FileSize, markers_.Markers(), CursorAt(s)));
    if (place.Offset) {
      JumpTo(ed, *place.Offset);
      return;
    }
    ed.Ui.Beep();
    prompt = place.Refusal.substr(0, kReasonWidth) + "  Go to:";
  }
}

void Places::FollowPointer(Editor& ed) {
  const std::optional<CursorNumber> number = NumberAtCursorOf(ed);
  // Nothing reads the bytes as numbers: there is no value to follow.
  if (!number) {
    ed.Ui.Beep();
    return;
  }
  if (!number->Whole) {
    ed.Ui.Notice("The file ends before the " + std::to_string(number->Width) + " bytes of an offset");
    return;
  }
  const std::string read = HexText(number->Value, 2 * number->Width);
  const std::string base = HexText(Base, 8);
  if (number->Value < Base) {
    ed.Ui.Notice(read + " is below the base " + base);
    return;
  }
  const uint64_t offset = number->Value - Base;
  const auto size = static_cast<uint64_t>(ed.State.FileSize);
  if (offset >= size) {
    const std::string sum = Base == 0 ? read : read + " - base " + base + " = " + HexText(offset);
    ed.Ui.Notice(sum + " is past the end (" + HexText(size) + ")");
    return;
  }
  JumpTo(ed, static_cast<int64_t>(offset));
}

}  // namespace quor
