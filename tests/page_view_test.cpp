// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "pagefile/page_access.h"
#include "screen/page_view.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

// Draws pages of a real file on a console without running the command loop.
class PageView : public ::testing::Test {
 protected:
  // Pages count from zero and hold 128 bytes, so page 1 starts at byte 128.
  void Load(std::string_view bytes, int64_t page) {
    OpenEditFile(run.Ed, dir.Write("f.bin", bytes));
    GoToPage(run.Ed, page);
  }
  // The cursor's column and row are read after DrawPage returns, so a cursor moved during the page
  // draw is marked at its new place. Its cell comes last, over the page's own attributes.
  void Draw() {
    DrawPage(run.Ed, run.Ed.State.PageBuffer);
    DrawCursorCell(run.Ed, run.Ed.State.CursorColumn, run.Ed.State.CursorRow, true);
  }
  TempDir dir;
  Session run;
};

TEST_F(PageView, ShortLastPageShowsShadeAndPullsTheCursorBack) {
  Load(test::CountingBytes(133), 1);  // page 1 holds 5 bytes
  auto& s = run.Ed.State;
  s.CursorRow = 15;
  s.CursorColumn = 0;
  Draw();
  // Hex cells take three columns each from 9 and decimal cells four from 36, both counting a
  // blank, so eight cells fill 9-32 and 36-67.
  EXPECT_EQ(run.Row(6, 9, 32), "80 81 82 83 84 ░░ ░░ ░░ ");
  EXPECT_EQ(run.Row(6, 36, 67), "128 129 130 131 132 ░░░ ░░░ ░░░ ");
  EXPECT_EQ(run.Row(6, 70, 74), "Çüéâä");
  EXPECT_EQ(run.Row(6, 75, 77), "░░░");
  for (int row = 7; row <= 21; ++row) {
    EXPECT_EQ(run.Row(row, 9, 32), "░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░ ") << row;
    EXPECT_EQ(run.Row(row, 70, 77), "░░░░░░░░") << row;
  }
  EXPECT_EQ(s.CursorRow, 0);
  EXPECT_EQ(s.CursorColumn, 4);
  EXPECT_EQ(s.CursorOffset, 4);
  EXPECT_EQ(run.Attr(21, 6), 0x78) << "the cursor cell is byte 4";
}

TEST_F(PageView, FullPageHasNoShade) {
  Load(test::CountingBytes(256), 1);
  Draw();
  for (int row = 6; row <= 21; ++row) {
    // The search stops at column 67 because the text column may show this glyph for a real byte:
    // 176 is ░ in code page 437, and this page holds 128 to 255.
    EXPECT_EQ(run.Row(row, 9, 67).find("░"), std::string::npos) << row;
  }
}

TEST_F(PageView, ByteFormsInTheThreeColumns) {
  // Byte 13 is a control character, 65 a letter, 179 the vertical rule glyph.
  Load(std::string("\x0D" "A" "\xB3" "\x00" "\x1F" "\x7F" "\xFF" " ", 8), 0);
  run.Ed.State.CursorColumn = 7;  // keep the cursor off the cells under test
  Draw();
  EXPECT_EQ(run.Row(6, 9, 32), "0D 41 B3 00 1F 7F FF 20 ");
  EXPECT_EQ(run.Row(6, 36, 67), " 13  65 179   0  31 127 255  32 ");
  // Control bytes show as the character 0x40 above them: 0x0D gives M, 0x00 gives @ and 0x1F gives
  // _.
  EXPECT_EQ(run.Row(6, 70, 76), "MA│@_⌂\u00A0");
  const uint8_t textAttrs[] = {15, 7, 7, 15, 15, 7, 7};
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(run.Attr(70 + c, 6), textAttrs[c]) << c;
    EXPECT_EQ(run.Attr(9 + 3 * c, 6), 7) << "hex cells are not marked for control characters";
    EXPECT_EQ(run.Attr(36 + 4 * c, 6), 7);
  }
}

TEST_F(PageView, ChangedBytesAreBrightInHexAndDecimalOnly) {
  Load(test::CountingBytes(128), 0);
  auto& s = run.Ed.State;
  s.PageBuffer[9] = 0xAA;    // row 1, column 1
  s.PageBuffer[7] = 0x00;    // row 0's last byte: the rule turns bright
  s.PageBuffer[14] = 0x55;   // row 1, column 6: the rule stays normal
  s.PageBuffer[20] = 20;     // typed back to its own value: unchanged
  s.CursorRow = 15;
  Draw();
  // Byte 9 is row 1, column 1: its hex cell starts at 9 + 3 = 12 and its decimal cell at 36 + 4 =
  // 40, on screen row 6 + 1 = 7.
  EXPECT_EQ(run.Attr(12, 7), 15);
  EXPECT_EQ(run.Attr(14, 7), 15) << "the blank after a changed hex cell";
  EXPECT_EQ(run.Attr(40, 7), 15);
  EXPECT_EQ(run.Attr(43, 7), 15);
  EXPECT_EQ(run.Attr(71, 7), 7) << "the text column shows no change mark";
  EXPECT_EQ(run.Attr(68, 6), 15);
  EXPECT_EQ(run.Attr(69, 6), 15);
  EXPECT_EQ(run.Attr(68, 7), 7);
  EXPECT_EQ(run.Attr(68, 8), 7);
  EXPECT_EQ(run.Attr(21, 8), 7) << "a byte equal to its loaded value";

  // Making the buffer equal to DiskPage is enough to clear the marks; no separate record of edits
  // has to be reset.
  s.PageBuffer = s.DiskPage;  // undone: normal again on the next draw
  Draw();
  EXPECT_EQ(run.Attr(12, 7), 7);
  EXPECT_EQ(run.Attr(68, 6), 7);
}

TEST_F(PageView, CursorCellAttributesByModeAndMark) {
  // The cell in the column being edited has 0x78 whatever its value. The others have 1, or 9 when
  // marked: hex and decimal for a changed byte, text for a control character.
  struct Case {
    int16_t mode;
    uint8_t value;   // the byte under the cursor, loaded as 0x41
    uint8_t hex, decimal, text;
  } cases[] = {
      {kHexMode, 0x41, 0x78, 1, 1},     {kHexMode, 0x42, 0x78, 9, 1},  {kHexMode, 0x01, 0x78, 9, 9},
      {kDecimalMode, 0x42, 9, 0x78, 1}, {kTextMode, 0x42, 9, 9, 0x78}, {kTextMode, 0x41, 1, 1, 0x78},
  };
  for (const auto& c : cases) {
    Load("AAAA", 0);
    auto& s = run.Ed.State;
    s.EditMode = c.mode;
    s.CursorColumn = 2;
    s.PageBuffer[2] = c.value;
    Draw();
    EXPECT_EQ(run.Attr(15, 6), c.hex) << "mode " << c.mode << " value " << int(c.value);
    EXPECT_EQ(run.Attr(44, 6), c.decimal) << "mode " << c.mode << " value " << int(c.value);
    EXPECT_EQ(run.Attr(72, 6), c.text) << "mode " << c.mode << " value " << int(c.value);
  }
}

TEST_F(PageView, MovingTheCursorLeavesNoTrace) {
  Load(test::CountingBytes(64), 0);
  auto& s = run.Ed.State;
  s.PageBuffer[0] = 0xFF;
  Draw();
  s.CursorColumn = 3;
  s.CursorRow = 2;
  // The page is not drawn again, so this call alone must restore the cell left behind. Byte 0 was
  // loaded as 0 and is now 0xFF, so it returns to 15, not 7.
  DrawCursorCell(run.Ed, s.CursorColumn, s.CursorRow, true);
  EXPECT_EQ(run.Attr(9, 6), 15) << "the old cursor cell is drawn normally, changed";
  EXPECT_EQ(run.Attr(36, 6), 15);
  EXPECT_EQ(run.Attr(70, 6), 7);
  EXPECT_EQ(run.Attr(18, 8), 0x78);
  EXPECT_EQ(s.PreviousColumn, 3);
  EXPECT_EQ(s.PreviousRow, 2);
}

TEST_F(PageView, EmptyPageHasNoCursorCell) {
  Load("", 0);
  auto& s = run.Ed.State;
  // This is offset 3 * 8 + 5 = 29, with no byte behind it. The cursor falls back to 0, where there
  // is no byte to mark either.
  s.CursorColumn = 5;
  s.CursorRow = 3;
  Draw();
  EXPECT_EQ(s.CursorOffset, 0);
  EXPECT_EQ(s.CursorColumn, 0);
  EXPECT_EQ(s.CursorRow, 0);
  EXPECT_EQ(run.Row(6, 9, 32), "░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░ ");
  EXPECT_EQ(run.Attr(9, 6), 7);
}

}  // namespace
}  // namespace quor
