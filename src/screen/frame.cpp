// SPDX-License-Identifier: MIT
#include "screen/frame.h"

#include "core/feature.h"
#include "screen/writers.h"

namespace quor {
namespace {

constexpr char H = '\xC4', V = '\xB3', TL = '\xDA', TR = '\xBF', BL = '\xC0', BR = '\xD9';
constexpr char LT = '\xC3', RT = '\xB4', TT = '\xC2', BT = '\xC1', X = '\xC5';

constexpr size_t kTitleStart = 28;  // "  Quorlin  -  Version 1.02  "

// A number on row 4 between two frame characters, with the columns a number
// of ordinary size takes.
struct NumberField {
  int frameLeft, first, last, frameRight;
};
constexpr NumberField kSizeDecimal{34, 36, 43, 45}, kSizeHex{45, 47, 54, 56};
constexpr NumberField kPositionDecimal{56, 58, 66, 68}, kPositionHex{68, 70, 77, 80};

// Rewrites every column between the field's frame characters and never one of
// them. The number stays right-aligned on its usual last column while the blank
// before the field gives it room, then on the column before the right frame.
// One too wide even for that is shown in binary units ("9.31 GiB"): a unit
// cannot be read as an exact count, in either column, whereas cut digits or a
// hexadecimal mantissa would read as one.
void ShowNumber(Console& con, const NumberField& field, std::string text, int64_t value) {
  if (static_cast<int>(text.size()) > field.frameRight - field.frameLeft - 1) text = InBinaryUnits(value);
  const int width = static_cast<int>(text.size());
  const int last = width <= field.last - field.frameLeft ? field.last : field.frameRight - 1;
  const int first = last - width + 1;
  con.ConsoleGoTo(field.frameLeft + 1, 4);
  for (int column = field.frameLeft + 1; column < field.frameRight; ++column) {
    const bool shown = column >= first && column <= last;
    // The frame's own blanks around the field keep the frame's attribute.
    con.TextAttr = shown || (column >= field.first && column <= field.last) ? 15 : 7;
    con.ConsoleWrite(shown ? text[static_cast<size_t>(column - first)] : ' ');
  }
  con.TextAttr = 15;
}

// An 80-column row: `fill` everywhere but the given column-to-character marks.
std::string FrameRow(char fill, std::initializer_list<std::pair<int, char>> marks) {
  std::string row(80, fill);
  for (const auto& [column, ch] : marks) row[static_cast<size_t>(column - 1)] = ch;
  return row;
}

}  // namespace

// A feature writes its note for the free end of the bar, after two blanks at least.
static_assert(kTitleBar.size() - kTitleStart - 2 == kTitleNoteWidth);

std::string TitleBar(const Editor& ed) {
  const std::string note = TitleNoteOf(ed).substr(0, kTitleNoteWidth);
  if (note.empty()) return std::string(ed.State.ReadOnly ? kViewOnlyTitleBar : kTitleBar);
  // A feature's note takes the free end of the bar, right-aligned as the usual text is.
  const std::string gap(kTitleBar.size() - kTitleStart - note.size(), ' ');
  return std::string(kTitleBar.substr(0, kTitleStart)) + gap + note;
}

void DrawScreen(Editor& ed) {
  Console& con = ed.Con;
  con.TextAttr = 7;
  con.ConsoleClear();
  WriteText(con, FrameRow(H, {{1, TL}, {68, TT}, {80, TR}}));
  WriteText(con, FrameRow(' ', {{1, V}, {68, V}, {80, V}}));
  WriteText(con, FrameRow(H, {{1, LT}, {34, TT}, {45, TT}, {56, TT}, {68, X}, {80, RT}}));
  WriteText(con, FrameRow(' ', {{1, V}, {34, V}, {45, V}, {56, V}, {68, V}, {80, V}}));
  WriteText(con, FrameRow(H, {{1, LT}, {34, X}, {45, BT}, {56, BT}, {68, X}, {80, RT}}));
  for (int r = 0; r < 16; ++r) {
    WriteText(con, std::string("\xB3 ") + HexString(r * 8, 2) + " \xB3" + std::string(73, ' ') + "\xB3");
  }
  WriteText(con, FrameRow(H, {{1, LT}, {68, BT}, {80, RT}}));
  WriteText(con, FrameRow(' ', {{1, V}, {80, V}}));
  WriteText(con, FrameRow(H, {{1, BL}, {80, BR}}));

  ShowTitleBar(ed);
  con.TextAttr = 15;
  con.ConsoleGoTo(3, 4);
  WriteText(con, DisplayName(ed.State.FileName));
  ShowNumber(con, kSizeDecimal, std::to_string(ed.State.FileSize), ed.State.FileSize);
  ShowNumber(con, kSizeHex, HexNumber(ed.State.FileSize, 8), ed.State.FileSize);
}

void ShowTitleBar(Editor& ed) {
  Console& con = ed.Con;
  con.TextAttr = 0x78;
  con.ConsoleGoTo(3, 2);
  WriteText(con, TitleBar(ed));
}

void ShowPosition(Editor& ed) { ShowOffset(ed.Con, ed.State.CurrentPage * PAGE_SIZE + ed.State.CursorOffset); }

void ShowOffset(Console& con, int64_t position) {
  ShowNumber(con, kPositionHex, HexNumber(position, 8), position);
  ShowNumber(con, kPositionDecimal, std::to_string(position), position);
}

}  // namespace quor
