// SPDX-License-Identifier: MIT
#include "editor/byte_entry.h"

#include "console/console.h"
#include "core/text.h"
#include "navigation/step_forward.h"
#include "pagefile/save_offer.h"
#include "screen/bottom_row.h"
#include "screen/page_view.h"

namespace quor {
namespace {

int HexValue(uint8_t key) { return DigitValue(key, 16).value_or(-1); }

int DecimalValue(uint8_t key) { return DigitValue(key, 10).value_or(-1); }

uint8_t& CellUnderCursor(EditorState& s) { return s.PageBuffer[static_cast<size_t>(s.CursorOffset)]; }

// Stores a digit's worth of value and shows it at once, partial as it may be,
// in the value row too.
void Store(Editor& ed, int value) {
  auto& s = ed.State;
  CellUnderCursor(s) = static_cast<uint8_t>(value);
  DrawCursorCell(ed, s.CursorColumn, s.CursorRow, true);
  ShowBottomRow(ed);
  s.LastValue = static_cast<int16_t>(value);
}

void HandBack(EditorState& s, uint8_t key) {
  s.LastKey = key;
  s.KeyPending = true;
}

void HexEntry(Editor& ed) {
  auto& s = ed.State;
  s.LastKey = UpperCase(s.LastKey);
  const int first = HexValue(s.LastKey);
  if (first < 0) return;
  Store(ed, first);
  const uint8_t key = UpperCase(ed.Con.ConsoleGetKey());
  const int second = HexValue(key);
  if (second < 0) return HandBack(s, key);
  Store(ed, first * 16 + second);
  StepForward(ed);
}

void DecimalEntry(Editor& ed) {
  auto& s = ed.State;
  s.LastKey = UpperCase(s.LastKey);
  int value = DecimalValue(s.LastKey);
  if (value < 0) return;
  Store(ed, value);
  for (int digit = 2; digit <= 3; ++digit) {
    const uint8_t key = ed.Con.ConsoleGetKey();
    const int next = DecimalValue(key);
    // A digit that would pass 255 starts a new value instead, like any other key.
    if (next < 0 || value * 10 + next > 255) return HandBack(s, key);
    value = value * 10 + next;
    Store(ed, value);
  }
  StepForward(ed);
}

// Shown before the step: on a page's last byte the step asks whether to save
// the page, which must show what it would save.
void TextEntry(Editor& ed) {
  Store(ed, ed.State.LastKey);
  StepForward(ed);
}

// F4 and F9 change the byte and move on, but never into the next page.
void StepWithinPage(Editor& ed) {
  if (ed.State.CursorOffset < ed.State.PageLength - 1) StepForward(ed);
}

}  // namespace

void ByteEntry(Editor& ed) {
  auto& s = ed.State;
  if (s.LastKey == kKeyCtrlP) s.LastKey = ed.Con.ConsoleGetKey();
  switch (s.EditMode) {
    case kHexMode: return HexEntry(ed);
    case kDecimalMode: return DecimalEntry(ed);
    default: return TextEntry(ed);
  }
}

void UndoPage(Editor& ed) {
  auto& s = ed.State;
  if (!PageChanged(s)) return;
  if (ed.Ask("Undo all changes? Y/N:") == Answer::kYes) s.PageBuffer = s.DiskPage;
  s.Redraw = true;
}

void UndoCursor(Editor& ed) {
  auto& s = ed.State;
  CellUnderCursor(s) = s.DiskPage[static_cast<size_t>(s.CursorOffset)];
  StepWithinPage(ed);
}

void CopyPreviousInput(Editor& ed) {
  auto& s = ed.State;
  CellUnderCursor(s) = static_cast<uint8_t>(s.LastValue);
  StepWithinPage(ed);
}

}  // namespace quor
