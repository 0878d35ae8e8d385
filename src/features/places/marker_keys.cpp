// SPDX-License-Identifier: MIT
// Ctrl-K 0-9, Ctrl-Q 0-9 and Ctrl-Q M: a marker set with its note, and the
// ways to it.
#include "core/cp437.h"
#include "core/cursor.h"
#include "core/editor.h"
#include "features/places/marker_window.h"
#include "features/places/place_context.h"
#include "features/places/places.h"

namespace quor {
namespace {

// What row 23 has room for after "Marker 3 is set for this run only ()".
constexpr size_t kReasonWidth = 38;

}  // namespace

void Places::SetMarker(Editor& ed, int n) {
  auto& s = ed.State;
  const TypedLine typed = ed.Type("Note:", "", kMostNoteLength);
  // The prompt took row 23 and row 25.
  s.Redraw = true;
  if (typed.Escaped) return;
  const Refusal problem = markers_.Change(n, Marker{CursorAt(s), typed.Text});
  if (problem) {
    ed.Ui.Notice("Marker " + std::to_string(n) + " is set for this run only (" +
                 ToScreenText(*problem).substr(0, kReasonWidth) + ")");
  }
}

void Places::GoToMarker(Editor& ed, int n) {
  const std::optional<Marker>& marker = markers_[n];
  const std::string name = "Marker " + std::to_string(n);
  if (!marker) {
    ed.Ui.Notice(name + " is not set");
  } else if (marker->Offset >= ed.State.FileSize) {
    // The file has shrunk since the marker was set.
    ed.Ui.Notice(name + " at " + HexText(static_cast<uint64_t>(marker->Offset)) + " is past the end (" +
                 HexText(static_cast<uint64_t>(ed.State.FileSize)) + ")");
  } else {
    JumpTo(ed, marker->Offset);
  }
}

void Places::ListMarkers(Editor& ed) {
  if (markers_.Empty()) {
    ed.Ui.Notice("No markers are set: Ctrl-K 0-9 sets one");
    return;
  }
  // The window lies over the grid, and row 23 showed its notes.
  ed.State.Redraw = true;
  if (const std::optional<int> n = ChooseMarker(ed, markers_)) JumpTo(ed, markers_[*n]->Offset);
}

}  // namespace quor
