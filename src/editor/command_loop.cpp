// SPDX-License-Identifier: MIT
#include "editor/command_loop.h"

#include "console/console.h"
#include "core/feature.h"
#include "editor/row23_lines.h"
#include "pagefile/page_access.h"
#include "screen/bottom_row.h"
#include "screen/frame.h"
#include "screen/page_view.h"

namespace quor {
namespace {

// The needs of the row, checked once for every command: a byte and a compared
// file silently, a writable file with a beep or the row's words on row 23.
bool NeedsMet(Editor& ed, const Command& row) {
  auto& s = ed.State;
  if ((row.Needs & kNeedsByte) != 0 && s.PageLength <= 0) return false;
  if ((row.Needs & kNeedsComparedFile) != 0 && !NeedMet(ed, kNeedsComparedFile)) return false;
  if ((row.Needs & kNeedsWritableFile) != 0 && s.ReadOnly) {
    if (row.ViewOnly.empty()) {
      ed.Ui.Beep();
    } else {
      ed.Ui.Notice(std::string(row.ViewOnly));
      s.Redraw = true;
    }
    return false;
  }
  return true;
}

// After a prefix key, row 23 shows its choices until the second key, which
// counts with or without Ctrl. ESC ends the prefix; a key no row has ends it
// with a beep. Row 23 gives way to what it showed between keys.
const Command* SecondKey(Editor& ed, const Command& prefix, Row23Lines& lines, bool& showing) {
  lines.Show(ed, ed.Commands.ChoicesAfter(prefix.Key.Key));
  PcKey second = Plain(ed.Con.ConsoleGetKey());
  if (second.Code == kKeyExtended) second.Scan = ed.Con.ConsoleGetKey();
  showing = lines.ShowNext(ed);
  if (second == Plain(kKeyEsc)) return nullptr;
  const Command* row = ed.Commands.FindAfter(prefix.Key.Key, SecondKeyOf(second));
  if (row == nullptr) ed.Ui.Beep();
  return row;
}

void Dispatch(Editor& ed, Row23Lines& lines, bool& showing) {
  const auto& s = ed.State;
  const PcKey key{s.LastKey, s.LastKey == kKeyExtended ? s.ScanCode : uint8_t{0}};
  const Command* row = ed.Commands.Find(key);
  if (row != nullptr && row->Key.What == CommandKey::Kind::kPrefix) row = SecondKey(ed, *row, lines, showing);
  if (row != nullptr && NeedsMet(ed, *row)) row->Run(ed);
}

// showing: row 23 holds a line in place of the key summary, which gives way
// to the next line, or the summary, with the next key.
void KeyPass(Editor& ed, Row23Lines& lines, bool showing) {
  auto& s = ed.State;
  Console& con = ed.Con;
  do {
    DrawCursorCell(ed, s.CursorColumn, s.CursorRow, true);
    // Before row 25, which a line drawn as a prompt blanks. Only the cells that
    // change reach the terminal.
    if (!showing) lines.ShowSummary(ed);
    ShowPosition(ed);
    ShowBottomRow(ed);
    const auto mode = static_cast<size_t>(s.EditMode);
    con.ConsoleGoTo(GridStartColumn[mode] + GridColumnStep[mode] * s.CursorColumn, s.CursorRow + 6);
    if (!s.KeyPending) s.LastKey = con.ConsoleGetKey();
    s.KeyPending = false;
    s.ScanCode = s.LastKey == kKeyExtended ? con.ConsoleGetKey() : s.LastKey;
    if (showing) showing = lines.ShowNext(ed);
    Dispatch(ed, lines, showing);
    // A command that needs no redraw, such as a walk to a difference on the
    // same page, may still have something to say.
    lines.Collect(ed);
    if (!showing && lines.Waiting() && !s.Redraw) showing = lines.ShowNext(ed);
  } while (!s.Redraw && !s.QuitRequested);
}

}  // namespace

void CommandLoop(Quorlin& q) {
  Editor& ed = q.Ed;
  auto& s = ed.State;
  // Lines not yet shown wait through redraws for their turn.
  Row23Lines lines(q.Ui);
  while (!s.QuitRequested) {
    // ESC at the save question keeps the user on the page in memory.
    if (!GoToPage(ed, s.CurrentPage)) s.CurrentPage = s.LoadedPage;
    DrawPage(ed, s.PageBuffer);
    ShowTitleBar(ed);
    // Said once, where the user looks after a question, until the next key.
    lines.Collect(ed);
    const bool showing = lines.ShowNext(ed);
    s.Redraw = false;
    KeyPass(ed, lines, showing);
  }
}

}  // namespace quor
