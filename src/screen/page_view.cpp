// SPDX-License-Identifier: MIT
#include "screen/page_view.h"

#include <array>

#include "console/console.h"
#include "core/feature.h"
#include "screen/writers.h"

namespace quor {
namespace {

constexpr uint8_t kBright = 8;
constexpr uint8_t kEditColumnCursor = 0x78;
constexpr uint8_t kOtherColumnCursor = 1;
constexpr char kShade = '\xB0';
constexpr uint8_t kTagAttr = 14;  // yellow on black, which nothing else on the grid is

// Writes a value's glyphs with the features' mark (a compared file's
// difference), the blank after them without: the marks of neighbouring bytes
// stay apart, and a cursor cell, drawn without its blank, leaves no mark behind.
// A feature's tag (a marker's) takes the blank's place, in a colour of its own:
// no background another mark gives can hide it.
void WriteMarked(Console& con, std::string_view glyphs, uint8_t mark, char tag) {
  const uint8_t attr = con.TextAttr;
  con.TextAttr = attr | mark;
  WriteText(con, glyphs);
  con.TextAttr = tag != 0 ? kTagAttr : attr;
  con.ConsoleWrite(tag != 0 ? tag : ' ');
  con.TextAttr = attr;
}

// Bytes below 32 are never sent as themselves: they show as the code 64 higher.
char TextGlyph(uint8_t v) { return static_cast<char>(v < 32 ? v + 64 : v); }

}  // namespace

CellContent CellValue(Editor& ed, const Page& buffer, int row, int column) {
  const int offset = row * 8 + column;
  const uint8_t value = buffer[static_cast<size_t>(offset)];
  if (value != ed.State.DiskPage[static_cast<size_t>(offset)]) {
    ed.Con.TextAttr |= kBright;
  } else {
    ed.Con.TextAttr &= static_cast<uint8_t>(~kBright);
  }
  return {offset, value};
}

void DrawPage(Editor& ed, const Page& buffer) {
  Console& con = ed.Con;
  const int length = ed.State.PageLength;
  // Asked of the features once a byte, not once a column.
  std::array<uint8_t, PAGE_SIZE> marks{};
  std::array<char, PAGE_SIZE> tags{};
  for (int offset = 0; offset < length; ++offset) {
    marks[static_cast<size_t>(offset)] = ByteMarkOf(ed, offset);
    tags[static_cast<size_t>(offset)] = ByteTagOf(ed, offset);
  }
  con.TextAttr = 15;
  con.ConsoleGoTo(70, 2);
  WriteText(con, ModeNames[static_cast<size_t>(ed.State.EditMode)]);
  for (int r = 0; r < 16; ++r) {
    con.TextAttr = 7;
    con.ConsoleGoTo(9, r + 6);
    for (int c = 0; c < 8; ++c) {
      const auto cell = CellValue(ed, buffer, r, c);
      if (cell.Offset >= length) {
        WriteText(con, "\xB0\xB0 ");
      } else {
        WriteMarked(con, HexString(cell.Value, 2), marks[static_cast<size_t>(cell.Offset)],
                    tags[static_cast<size_t>(cell.Offset)]);
      }
    }
    con.TextAttr = 7;
    WriteText(con, " \xB3 ");
    for (int c = 0; c < 8; ++c) {
      const auto cell = CellValue(ed, buffer, r, c);
      if (cell.Offset >= length) {
        WriteText(con, "\xB0\xB0\xB0 ");
      } else {
        WriteMarked(con, DecimalString(cell.Value, 3), marks[static_cast<size_t>(cell.Offset)],
                    tags[static_cast<size_t>(cell.Offset)]);
      }
    }
    // The rule takes the attribute that the row's last decimal cell left.
    WriteText(con, "\xB3 ");
    for (int c = 0; c < 8; ++c) {
      const auto cell = CellValue(ed, buffer, r, c);
      if (cell.Offset >= length) {
        con.ConsoleWrite(kShade);
      } else {
        con.TextAttr = (cell.Value < 32 ? 15 : 7) | marks[static_cast<size_t>(cell.Offset)];
        con.ConsoleWrite(TextGlyph(cell.Value));
      }
    }
  }
  con.TextAttr = 7;
}

void DrawCursorCell(Editor& ed, int16_t& c, int16_t& r, bool asCursor) {
  auto& s = ed.State;
  Console& con = ed.Con;
  // A page without bytes (an empty file) has no cell to stand on.
  if (s.PageLength <= 0) {
    c = 0;
    r = 0;
    s.CursorOffset = 0;
    return;
  }
  uint8_t base = 7;
  if (asCursor) {
    DrawCursorCell(ed, s.PreviousColumn, s.PreviousRow, false);
    base = kOtherColumnCursor;
  }
  // The design's drawing step corrects the model here, and stays so: the
  // arrow and page keys move the column and row only, and a short last page
  // has no byte under every cell, so the cursor cell brings CursorOffset in
  // step and pulls the cursor back onto the page's last byte.
  s.CursorOffset = static_cast<int16_t>(r * 8 + c);
  if (s.CursorOffset > s.PageLength - 1) {
    c = static_cast<int16_t>((s.PageLength - 1) % 8);
    r = static_cast<int16_t>((s.PageLength - 1) / 8);
    s.CursorOffset = static_cast<int16_t>(s.PageLength - 1);
  }
  s.PreviousColumn = c;
  s.PreviousRow = r;
  const auto at = static_cast<size_t>(s.CursorOffset);
  const uint8_t v = s.PageBuffer[at];
  const uint8_t changed = v != s.DiskPage[at] ? kBright : 0;
  const uint8_t mark = ByteMarkOf(ed, s.CursorOffset);
  // The cursor cell of the edit-mode column keeps its look whatever the byte is.
  auto attrFor = [&](int mode) {
    return static_cast<uint8_t>(asCursor && s.EditMode == mode ? kEditColumnCursor : base | mark);
  };

  con.TextAttr = attrFor(kHexMode) | changed;
  con.ConsoleGoTo(9 + 3 * c, r + 6);
  WriteText(con, HexString(v, 2));

  con.TextAttr = attrFor(kDecimalMode) | changed;
  con.ConsoleGoTo(36 + 4 * c, r + 6);
  con.ConsoleWrite(v, 3);

  con.TextAttr = attrFor(kTextMode) | (v < 32 ? kBright : 0);
  con.ConsoleGoTo(70 + c, r + 6);
  con.ConsoleWrite(TextGlyph(v));
}

}  // namespace quor
