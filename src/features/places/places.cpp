// SPDX-License-Identifier: MIT
#include "features/places/places.h"

#include <algorithm>

#include "core/cp437.h"
#include "core/editor.h"
#include "features/places/place_context.h"
#include "navigation/place_cursor.h"
#include "statefiles/file_key.h"

namespace quor {
namespace {

// A left arrow, in the blank after a marker's value, pointing back at it.
constexpr char kMarkerTag = '\x1B';

}  // namespace

// The handlers hold this object's address, so it must stay in place for as long as the commands
// are used.
std::vector<Command> Places::Commands() {
  const PcKey ctrlK = Plain(CtrlKey('K')), ctrlQ = Plain(CtrlKey('Q'));
  std::vector<Command> rows = {
      {OnKey(Plain(kKeyCtrlO)), kNeedsNothing, [this](Editor& ed) { JumpBack(ed); }, "Ctrl-O", "Ctrl-O"},
      // The blocks' commands and the replace commands share the prefixes.
      {PrefixKey(ctrlK), kNeedsNothing, {}, "Ctrl-K", "Ctrl-K", "Block:"},
      {PrefixKey(ctrlQ), kNeedsNothing, {}, "Ctrl-Q", "Ctrl-Q", "Quick:"},
  };
  // One choice on row 23 names the ten digits.
  for (int n = 0; n < kMarkerCount; ++n) {
    const char digit = static_cast<char>('0' + n);
    const std::string_view choice = n == 0 ? "0-9 marker" : "";
    // n is captured by value: each handler keeps its own digit when the loop moves on.
    rows.push_back({AfterPrefix(ctrlK, digit), kNeedsByte, [this, n](Editor& ed) { SetMarker(ed, n); },
                    "Ctrl-K 0-9", "Ctrl-K 0-9", choice});
    rows.push_back({AfterPrefix(ctrlQ, digit), kNeedsByte, [this, n](Editor& ed) { GoToMarker(ed, n); },
                    "Ctrl-Q 0-9", "Ctrl-Q 0-9", choice});
  }
  rows.push_back({AfterPrefix(ctrlQ, 'M'), kNeedsNothing, [this](Editor& ed) { ListMarkers(ed); }, "Ctrl-Q M",
                  "Ctrl-Q M", "M markers"});
  rows.push_back({AfterPrefix(ctrlQ, 'G'), kNeedsByte, [this](Editor& ed) { GoToTyped(ed); }, "Ctrl-Q G",
                  "Ctrl-Q G", "G go to"});
  rows.push_back({OnKey(Plain(CtrlKey('G'))), kNeedsByte, [this](Editor& ed) { FollowPointer(ed); }, "Ctrl-G",
                  "Ctrl-G"});
  return rows;
}

std::vector<std::string_view> Places::HelpLines() const {
  return {
      "   Ctrl-O        : back to before the last jump (16 back)",
      "",
      "   Ctrl-K 0-9    : set marker 0-9 here, with a note",
      "   Ctrl-Q 0-9    : go to marker 0-9",
      "   Ctrl-Q M      : the markers: Enter goes, Del removes",
      "   Ctrl-Q G      : go to 0x100, +16, end-0x1FF, m3+0x10,",
      "                   2048s (sector 2048), and sums of these",
      "   Ctrl-G        : go to the offset stored at the cursor",
  };
}

// The markers are read before the starting place is worked out, because that place may name one,
// as m3+0x10 does. Markers that cannot be read are reported, and the start is still tried.
void Places::FileOpened(Editor& ed, const std::string& name) {
  // The markers are the file's, by whatever name it is opened.
  if (const Refusal problem = markers_.Open(FileKeyOf(name, ed.File))) {
    ed.Ui.Notice("The markers cannot be read (" + ToScreenText(*problem) + ")");
  }
  if (!StartAt) return;
  auto& s = ed.State;
  // The cursor has no place of its own yet, so none is given to the expression.
  const Place place = PlaceOf(*StartAt, ContextOf(ed.File, s.FileSize, markers_.Markers(), std::nullopt));
  if (!place.Offset) {
    ed.Ui.Notice("--at=" + ToScreenText(*StartAt) + ": " + place.Refusal);
    return;
  }
  // The command loop's first pass loads the page.
  s.CurrentPage = *place.Offset / PAGE_SIZE;
  MoveCursorTo(s, static_cast<int>(*place.Offset % PAGE_SIZE));
}

// offsets_ is a stack with count_ places in use, the newest last. A place equal to the newest is
// not added again, but one further down may recur: 0x10, 0x20, 0x10 are all kept. When the stack
// is full the oldest place goes and the others move down by one.
void Places::Jumping(Editor&, int64_t from) {
  if (count_ > 0 && offsets_[static_cast<size_t>(count_ - 1)] == from) return;
  if (count_ == kMost) {
    std::copy(offsets_.begin() + 1, offsets_.end(), offsets_.begin());
    --count_;
  }
  offsets_[static_cast<size_t>(count_++)] = from;
}

// Drops the places that equal the cursor's own, then goes to the newest one left. It does not call
// TellJumping as JumpTo does.
void Places::JumpBack(Editor& ed) {
  const int64_t here = CursorAt(ed.State);
  // A place the cursor is on already is no way back.
  while (count_ > 0 && offsets_[static_cast<size_t>(count_ - 1)] == here) --count_;
  if (count_ == 0) {
    ed.Ui.Beep();
    return;
  }
  // The place leaves the stack only when PlaceCursorAt reports success, so after a failure it can
  // be tried again.
  if (PlaceCursorAt(ed, offsets_[static_cast<size_t>(count_ - 1)])) --count_;
}

// TellJumping comes first, while the cursor still stands at the place being left; after the move
// that place would be lost.
void Places::JumpTo(Editor& ed, int64_t offset) {
  TellJumping(ed);
  PlaceCursorAt(ed, offset);
}

// offset counts from the start of the loaded page, while markers count from the start of the file,
// so the page's start is added. 0 means no tag.
char Places::ByteTag(const Editor& ed, int offset) const {
  return MarkerAt(markers_.Markers(), ed.State.LoadedPage * PAGE_SIZE + offset) >= 0 ? kMarkerTag : 0;
}

std::optional<CursorLine> Places::LineAtCursor(const Editor& ed) const {
  const auto& s = ed.State;
  // Without a loaded page, or with an empty one, there is no byte under the cursor for a marker to
  // be at.
  if (s.PageLength <= 0 || s.LoadedPage < 0) return std::nullopt;
  const int n = MarkerAt(markers_.Markers(), s.LoadedPage * PAGE_SIZE + s.CursorOffset);
  if (n < 0) return std::nullopt;
  return MarkerLine(n, *markers_[n]);
}

// Used by the list window and by LineAtCursor, so both word row 23 alike. The colon comes only
// with a note: "Marker 3: " and the note, or plain "Marker 3".
CursorLine MarkerLine(int n, const Marker& marker) {
  const std::string label = "Marker " + std::to_string(n);
  if (marker.Note.empty()) return {label, ""};
  return {label + ": ", marker.Note};
}

}  // namespace quor
