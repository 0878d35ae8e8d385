// SPDX-License-Identifier: MIT
#include "features/places/places.h"

#include <algorithm>

#include "core/editor.h"
#include "navigation/place_cursor.h"

namespace quor {

std::vector<Command> Places::Commands() {
  return {{OnKey(Plain(kKeyCtrlO)), kNeedsNothing, [this](Editor& ed) { JumpBack(ed); }, "Ctrl-O", "Ctrl-O"}};
}

std::vector<std::string_view> Places::HelpLines() const {
  return {"   Ctrl-O        : back to before the last jump (16 back)"};
}

void Places::Jumping(Editor&, int64_t from) {
  if (count_ > 0 && offsets_[static_cast<size_t>(count_ - 1)] == from) return;
  if (count_ == kMost) {
    std::copy(offsets_.begin() + 1, offsets_.end(), offsets_.begin());
    --count_;
  }
  offsets_[static_cast<size_t>(count_++)] = from;
}

void Places::JumpBack(Editor& ed) {
  const int64_t here = CursorAt(ed.State);
  // A place the cursor is on already is no way back.
  while (count_ > 0 && offsets_[static_cast<size_t>(count_ - 1)] == here) --count_;
  if (count_ == 0) {
    ed.Ui.Beep();
    return;
  }
  if (PlaceCursorAt(ed, offsets_[static_cast<size_t>(count_ - 1)])) --count_;
}

}  // namespace quor
