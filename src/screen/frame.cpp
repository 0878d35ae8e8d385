#include "screen/frame.h"

#include "console/cp437.h"
#include "screen/writers.h"

namespace quor {
namespace {

constexpr char H = '\xC4', V = '\xB3', TL = '\xDA', TR = '\xBF', BL = '\xC0', BR = '\xD9';
constexpr char LT = '\xC3', RT = '\xB4', TT = '\xC2', BT = '\xC1', X = '\xC5';

constexpr size_t kNameColumns = 31;  // columns 3 to 33
constexpr size_t kNameHalf = 15;

// An 80-column row: `fill` everywhere but the given column-to-character marks.
std::string FrameRow(char fill, std::initializer_list<std::pair<int, char>> marks) {
  std::string row(80, fill);
  for (const auto& [column, ch] : marks) row[static_cast<size_t>(column - 1)] = ch;
  return row;
}

}  // namespace

std::string DisplayName(std::string_view fileName) {
  const size_t slash = fileName.rfind('/');
  const std::string name = ToScreenText(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  if (name.size() <= kNameColumns) return name;
  // Keep both the start and the extension in view.
  return name.substr(0, kNameHalf) + "~" + name.substr(name.size() - kNameHalf);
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

  con.TextAttr = 0x78;
  con.ConsoleGoTo(3, 2);
  WriteText(con, ed.State.ReadOnly ? kViewOnlyTitleBar : kTitleBar);
  con.TextAttr = 15;
  con.ConsoleGoTo(3, 4);
  WriteText(con, DisplayName(ed.State.FileName));
  con.ConsoleGoTo(36, 4);
  con.ConsoleWrite(ed.State.FileSize, 8);
  con.ConsoleGoTo(47, 4);
  WriteText(con, HexNumber(ed.State.FileSize, 8));
}

void ShowPosition(Editor& ed) { ShowOffset(ed, ed.State.CurrentPage * PAGE_SIZE + ed.State.CursorOffset); }

void ShowOffset(Editor& ed, int64_t position) {
  Console& con = ed.Con;
  // Offsets of large files run on past their fields; a shorter one must not
  // leave the digits of a longer one behind, so the frame there comes back first.
  con.TextAttr = 7;
  con.ConsoleGoTo(67, 4);
  WriteText(con, " \xB3" + std::string(11, ' '));
  con.TextAttr = 15;
  con.ConsoleGoTo(70, 4);
  WriteText(con, HexNumber(position, 8));
  con.ConsoleGoTo(58, 4);
  con.ConsoleWrite(position, 9);
}

}  // namespace quor
