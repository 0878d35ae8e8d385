// SPDX-License-Identifier: MIT
#include "editor/design_commands.h"

#include "core/editor.h"
#include "core/feature.h"
#include "editor/byte_entry.h"
#include "editor/go_to_address.h"
#include "navigation/step_forward.h"
#include "screen/help_window.h"

namespace quor {
namespace {

// The arrow keys and the page keys work on the cursor's column and row; the
// next drawing of the cursor cell brings CursorOffset in step and pulls the
// cursor back onto a short page's last byte, as the design has it.

void PreviousPage(EditorState& s) {
  if (s.CurrentPage > 0) {
    --s.CurrentPage;
    s.Redraw = true;
  }
}

// At the last page this leaves both the page and Redraw alone, so a caller may call it without
// checking first.
void NextPage(EditorState& s) {
  if (s.CurrentPage < s.LastPage) {
    ++s.CurrentPage;
    s.Redraw = true;
  }
}

// Places the cursor by cell, without asking whether the page holds a byte there. Columns run 0 to
// 7 and rows 0 to 15.
void PlaceCursor(EditorState& s, int16_t column, int16_t row) {
  s.CursorColumn = column;
  s.CursorRow = row;
}

// From row 0 the cursor goes to row 15 of the page before, keeping its column; on row 0 of the
// first page nothing happens.
void MoveUp(Editor& ed) {
  auto& s = ed.State;
  if (s.CursorRow > 0) {
    --s.CursorRow;
  } else if (s.CurrentPage > 0) {
    s.CursorRow = 15;
    PreviousPage(s);
  }
}

void MoveDown(Editor& ed) {
  auto& s = ed.State;
  if (s.CursorRow < 15) {
    ++s.CursorRow;
  } else if (s.CurrentPage < s.LastPage) {
    s.CursorRow = 0;
    NextPage(s);
  }
}

void MoveLeft(Editor& ed) {
  auto& s = ed.State;
  // The test is on the offset, since column 0 alone does not mean the page's start. From column 0
  // of row 4 the column drops to -1 and becomes 7 on row 3; at offset 0 the move needs the page
  // before.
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

void MoveRight(Editor& ed) { StepForward(ed); }

// The cursor keeps its cell while pages turn; with no page before, it goes to the first cell
// instead.
void PageUp(Editor& ed) {
  auto& s = ed.State;
  if (s.CurrentPage > 0) {
    PreviousPage(s);
  } else {
    PlaceCursor(s, 0, 0);
  }
}

// On the last page the cursor goes to the last cell, which may lie beyond the bytes of a short
// page.
void PageDown(Editor& ed) {
  auto& s = ed.State;
  if (s.CurrentPage < s.LastPage) {
    NextPage(s);
  } else {
    PlaceCursor(s, 7, 15);
  }
}

void FirstByteOfPage(Editor& ed) { PlaceCursor(ed.State, 0, 0); }
void LastByteOfPage(Editor& ed) { PlaceCursor(ed.State, 7, 15); }

void FirstByteOfFile(Editor& ed) {
  auto& s = ed.State;
  // Told before anything moves, while the page and the cursor still name the place being left.
  TellJumping(ed);
  PlaceCursor(s, 0, 0);
  s.CurrentPage = 0;
  s.Redraw = true;
}

void LastByteOfFile(Editor& ed) {
  auto& s = ed.State;
  TellJumping(ed);
  PlaceCursor(s, 7, 15);
  s.CurrentPage = s.LastPage;
  s.Redraw = true;
}

void Help(Editor& ed) {
  ShowHelp(ed);
  ed.State.Redraw = true;
}

void SwitchEditMode(Editor& ed) {
  auto& s = ed.State;
  // Cycles through 1, 2 and 3: 1 gives 2, 2 gives 3, and 3 % 3 + 1 gives 1 again.
  s.EditMode = static_cast<int16_t>(s.EditMode % 3 + 1);
  s.Redraw = true;
}

void GoToDecimal(Editor& ed) { GoToAddress(ed, AddressBase::kDecimal); }
void GoToHexadecimal(Editor& ed) { GoToAddress(ed, AddressBase::kHexadecimal); }

// Only sets the flag that ends the command loop. Any answer but yes asks for a redraw and editing
// goes on.
void Quit(Editor& ed) {
  if (ed.Ask("\aReally Quit? Y/N") == Answer::kYes) {
    ed.State.QuitRequested = true;
  } else {
    ed.State.Redraw = true;
  }
}

constexpr NeedSet kChangesAByte = kNeedsByte | kNeedsWritableFile;

}  // namespace

// The needs in each row are checked before its function runs, so the functions don't repeat them.
// F5 and F6 need a byte because GoToAddress limits its target to FileSize - 1, which is -1 for an
// empty file. F3 needs only a writable file, while F4 and typing also need a byte.
std::vector<Command> DesignCommands() {
  const auto key = [](uint8_t scan) { return OnKey(Extended(scan)); };
  return {
      {key(kScanUp), kNeedsNothing, MoveUp, "", "arrows"},
      {key(kScanDown), kNeedsNothing, MoveDown, "", "arrows"},
      {key(kScanLeft), kNeedsNothing, MoveLeft, "", "arrows"},
      {key(kScanRight), kNeedsNothing, MoveRight, "", "arrows"},
      {key(kScanHome), kNeedsNothing, FirstByteOfPage, "HOME/END", "Home/End"},
      {key(kScanEnd), kNeedsNothing, LastByteOfPage, "HOME/END", "Home/End"},
      {key(kScanPgUp), kNeedsNothing, PageUp, "PgDn/PgUp", "PgUp"},
      {key(kScanPgDn), kNeedsNothing, PageDown, "PgDn/PgUp", "PgDn"},
      {key(kScanCtrlHome), kNeedsNothing, FirstByteOfFile, "Ctrl-HOME/END", "Ctrl-Home/Ctrl-End"},
      {key(kScanCtrlEnd), kNeedsNothing, LastByteOfFile, "Ctrl-HOME/END", "Ctrl-Home/Ctrl-End"},
      {OnTypedKeys(), kChangesAByte, ByteEntry, "", "typing"},
      {OnKey(Plain(kKeyCtrlP)), kChangesAByte, ByteEntry, "Ctrl-P : Enter text control characters", "Ctrl-P"},
      {key(kScanF1), kNeedsNothing, Help, "F1 - HELP", "F1", "F1-Help"},
      {key(kScanF2), kNeedsNothing, SwitchEditMode, "F2 - Switch Edit Mode", "F2", "F2-Mode"},
      {key(kScanF3), kNeedsWritableFile, UndoPage, "F3 - Undo Page", "F3", "F3/F4-Undo"},
      {key(kScanF4), kChangesAByte, UndoCursor, "F4 - Undo Cursor", "F4"},
      {key(kScanF5), kNeedsByte, GoToDecimal, "F5 - GO Adress (DEC)", "F5", "F5/F6-GoAdress"},
      {key(kScanF6), kNeedsByte, GoToHexadecimal, "F6 - GO Adress (HEX)", "F6"},
      {key(kScanF9), kChangesAByte, CopyPreviousInput, "F9 - Copy Previous Input", "F9"},
      {key(kScanF10), kNeedsNothing, Quit, "F10- QUIT", "F10", "F10-Quit"},
  };
}

std::vector<std::string_view> ConsoleKeysHelpLines() {
  return {"   Alt-1..Alt-0  : F1..F10, for terminals that keep them", "   Ctrl-C        : end at once, saving nothing"};
}

}  // namespace quor
