// SPDX-License-Identifier: MIT
#include "editor/row23_lines.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/feature.h"
#include "screen/prompt_line.h"
#include "screen/writers.h"

namespace quor {
namespace {

// Columns 3 to 76: the key summary's width.
constexpr size_t kRow23Width = 74;

// Row 23 from column 3, the summary's whole width, so that nothing of a longer
// text stays behind it; a notice comes with a beep.
void WriteRow23(Console& con, std::string text, bool beep) {
  text.resize(kRow23Width, ' ');
  con.TextAttr = 15;
  con.ConsoleGoTo(3, 23);
  WriteText(con, beep ? "\a" + text : text);
}

// "6 keys typed before the question were not used": how many keys were
// dropped, and when they were typed.
std::string KeysNotUsed(int count, std::string_view when) {
  return std::to_string(count) + (count == 1 ? " key typed " : " keys typed ") + std::string(when) +
         (count == 1 ? " was not used" : " were not used");
}

}  // namespace

void Row23Lines::Collect(Editor& ed) {
  // Plain words about the file come first, with their beep.
  if (std::string notice = ui_.TakeNotice(); !notice.empty()) lines_.push_back(Line{"", std::move(notice), true});
  if (const std::optional<RowNote> note = ui_.TakeNote(); note && !note->Label.empty()) {
    lines_.push_back(Line{note->Label, note->Text});
  }
  const Console::DroppedKeys dropped = ed.Con.TakeDroppedKeys();
  if (dropped.BeforeQuestion > 0) lines_.push_back(Line{"", KeysNotUsed(dropped.BeforeQuestion, "before the question")});
  if (dropped.DuringWork > 0) lines_.push_back(Line{"", KeysNotUsed(dropped.DuringWork, "during the search")});
}

void Row23Lines::Show(Editor& ed, std::string text) { WriteRow23(ed.Con, std::move(text), false); }

void Row23Lines::ShowSummary(Editor& ed) {
  if (const std::optional<CursorLine> line = LineAtCursorOf(ed)) {
    ShowPromptLine(ed.Con, 15, line->Label, line->Text);
  } else {
    WriteRow23(ed.Con, ed.Commands.KeySummary(ed.State.ReadOnly), false);
  }
}

bool Row23Lines::ShowNext(Editor& ed) {
  if (lines_.empty()) {
    ShowSummary(ed);
    return false;
  }
  const Line line = std::move(lines_.front());
  lines_.pop_front();
  if (line.Label.empty()) {
    WriteRow23(ed.Con, line.Text, line.Beep);
  } else {
    ShowPromptLine(ed.Con, 15, line.Label, line.Text);
  }
  return true;
}

}  // namespace quor
