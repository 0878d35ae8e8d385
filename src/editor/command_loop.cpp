// SPDX-License-Identifier: MIT
#include "editor/command_loop.h"

#include "compare/difference_keys.h"
#include "editor/bottom_row.h"
#include "editor/byte_entry.h"
#include "editor/go_to_address.h"
#include "editor/row23_lines.h"
#include "editor/typed_value.h"
#include "navigation/jump_back.h"
#include "navigation/step_forward.h"
#include "pagefile/page_access.h"
#include "screen/frame.h"
#include "screen/help_window.h"
#include "screen/page_view.h"
#include "screen/prompt_line.h"
#include "search/backward_search.h"
#include "search/hex_search.h"
#include "search/search.h"

namespace quor {
namespace {

enum Scan : uint8_t {
  kF1 = 59, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81,
  kShiftF7 = 90, kShiftF8 = 91,
  kCtrlEnd = 117, kCtrlHome = 119,
};

enum Control : uint8_t { kCtrlE = 5, kCtrlN = 14, kCtrlO = 15, kCtrlR = 18, kCtrlT = 20, kCtrlV = 22 };

void PreviousPage(EditorState& s) {
  if (s.CurrentPage > 0) {
    --s.CurrentPage;
    s.Redraw = true;
  }
}

void NextPage(EditorState& s) {
  if (s.CurrentPage < s.LastPage) {
    ++s.CurrentPage;
    s.Redraw = true;
  }
}

void MoveUp(EditorState& s) {
  if (s.CursorRow > 0) {
    --s.CursorRow;
  } else if (s.CurrentPage > 0) {
    s.CursorRow = 15;
    PreviousPage(s);
  }
}

void MoveDown(EditorState& s) {
  if (s.CursorRow < 15) {
    ++s.CursorRow;
  } else if (s.CurrentPage < s.LastPage) {
    s.CursorRow = 0;
    NextPage(s);
  }
}

void MoveLeft(EditorState& s) {
  if (s.CursorOffset > 0) {
    if (--s.CursorColumn < 0) {
      s.CursorColumn = 7;
      --s.CursorRow;
    }
  } else if (s.CurrentPage > 0) {
    s.CursorColumn = 7;
    s.CursorRow = 15;
    PreviousPage(s);
  }
}

void PlaceCursor(EditorState& s, int16_t column, int16_t row) {
  s.CursorColumn = column;
  s.CursorRow = row;
}

void Quit(Editor& ed) {
  if (IsYes(PromptInput(ed, 15, "\aReally Quit? Y/N", "", 1))) {
    ed.State.QuitRequested = true;
  } else {
    ed.State.Redraw = true;
  }
}

void DispatchExtended(Editor& ed) {
  auto& s = ed.State;
  // On an empty file there is no byte for these to work on.
  const bool hasByte = s.PageLength > 0;
  switch (s.ScanCode) {
    case kF1: ShowHelp(ed); s.Redraw = true; break;
    case kF2: s.EditMode = static_cast<int16_t>(s.EditMode % 3 + 1); s.Redraw = true; break;
    case kF3: UndoPage(ed); break;
    case kF4: if (hasByte) UndoCursor(ed); break;
    case kF5: if (hasByte) GoToAddress(ed, AddressBase::kDecimal); break;
    case kF6: if (hasByte) GoToAddress(ed, AddressBase::kHexadecimal); break;
    case kF7: if (hasByte) Search(ed); break;
    case kF8: if (hasByte) SearchNext(ed); break;
    case kShiftF7: if (hasByte) SearchHex(ed); break;
    case kShiftF8: if (hasByte) SearchBackward(ed); break;
    case kF9: if (hasByte) CopyPreviousInput(ed); break;
    case kF10: Quit(ed); break;
    case kHome: PlaceCursor(s, 0, 0); break;
    case kUp: MoveUp(s); break;
    case kPgUp:
      if (s.CurrentPage > 0) PreviousPage(s); else PlaceCursor(s, 0, 0);
      break;
    case kLeft: MoveLeft(s); break;
    case kRight: StepForward(ed); break;
    case kEnd: PlaceCursor(s, 7, 15); break;
    case kDown: MoveDown(s); break;
    case kPgDn:
      if (s.CurrentPage < s.LastPage) NextPage(s); else PlaceCursor(s, 7, 15);
      break;
    case kCtrlEnd:
      RememberPlace(s);
      PlaceCursor(s, 7, 15);
      s.CurrentPage = s.LastPage;
      s.Redraw = true;
      break;
    case kCtrlHome:
      RememberPlace(s);
      PlaceCursor(s, 0, 0);
      s.CurrentPage = 0;
      s.Redraw = true;
      break;
    default: break;
  }
}

// Control keys the design leaves without a command: the value row, typed values,
// the way back after a jump and the walk to the differences.
void DispatchControl(Editor& ed) {
  auto& s = ed.State;
  switch (s.LastKey) {
    case kCtrlT: s.Inspector = NextView(s.Inspector); break;
    case kCtrlE: s.Order = OtherOrder(s.Order); break;
    case kCtrlV: if (s.PageLength > 0) TypeValue(ed); break;
    case kCtrlO: JumpBack(ed); break;
    case kCtrlN: NextDifference(ed); break;
    case kCtrlR: PreviousDifference(ed); break;
    default: break;
  }
}

void Dispatch(Editor& ed) {
  auto& s = ed.State;
  if (s.LastKey == 0) {
    DispatchExtended(ed);
  } else if (s.LastKey == 16 || s.LastKey >= 32) {
    if (s.PageLength > 0) ByteEntry(ed);
  } else {
    DispatchControl(ed);
  }
}

// showing: row 23 holds a line in place of the key summary, which gives way
// to the next line, or the summary, with the next key.
void KeyPass(Editor& ed, Row23Lines& lines, bool showing) {
  auto& s = ed.State;
  Console& con = ed.Con;
  do {
    DrawCursorCell(ed, s.CursorColumn, s.CursorRow, true);
    ShowPosition(ed);
    ShowBottomRow(ed);
    const auto mode = static_cast<size_t>(s.EditMode);
    con.ConsoleGoTo(GridStartColumn[mode] + GridColumnStep[mode] * s.CursorColumn, s.CursorRow + 6);
    if (!s.KeyPending) s.LastKey = con.ConsoleGetKey();
    s.KeyPending = false;
    s.ScanCode = s.LastKey == 0 ? con.ConsoleGetKey() : s.LastKey;
    if (showing) showing = lines.ShowNext(ed);
    Dispatch(ed);
    // A command that needs no redraw, such as a walk to a difference on the
    // same page, may still have something to say.
    lines.Collect(ed);
    if (!showing && lines.Waiting() && !s.Redraw) showing = lines.ShowNext(ed);
  } while (!s.Redraw && !s.QuitRequested);
}

}  // namespace

void CommandLoop(Editor& ed) {
  auto& s = ed.State;
  // Lines not yet shown wait through redraws for their turn.
  Row23Lines lines;
  while (!s.QuitRequested) {
    GoToPage(ed, s.CurrentPage);
    // ESC at the save question keeps the user on the page in memory.
    if (s.LoadedPage != s.CurrentPage) s.CurrentPage = s.LoadedPage;
    DrawPage(ed, s.PageBuffer);
    // Said once, where the user looks after a question, until the next key.
    lines.Collect(ed);
    const bool showing = lines.ShowNext(ed);
    s.Redraw = false;
    KeyPass(ed, lines, showing);
  }
}

}  // namespace quor
