// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "editor/quorlin.h"
#include "screen/frame.h"
#include "screen/writers.h"
#include "support/script_terminal.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

// The first screen for a small file holding text, line ends, a control
// character and bytes above 127.
const char* const kFirstScreen[25] = {
    "┌──────────────────────────────────────────────────────────────────┬───────────┐",
    "│   Quorlin  -  Version 1.02      a patcher of files, page by page │ HEX Mode  │",
    "├────────────────────────────────┬──────────┬──────────┬───────────┼───────────┤",
    "│ sample.bin                     │       21 │ 00000015 │         0 │ 00000000  │",
    "├────────────────────────────────┼──────────┴──────────┴───────────┼───────────┤",
    "│ 00 │  48 65 6C 6C 6F 0D 0A 01  │  72 101 108 108 111  13  10   1 │ HelloMJA  │",
    "│ 08 │  B3 E9 7F 41 42 43 44 45  │ 179 233 127  65  66  67  68  69 │ │Θ⌂ABCDE  │",
    "│ 10 │  46 47 48 49 4A ░░ ░░ ░░  │  70  71  72  73  74 ░░░ ░░░ ░░░ │ FGHIJ░░░  │",
    "│ 18 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 20 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 28 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 30 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 38 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 40 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 48 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 50 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 58 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 60 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 68 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 70 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "│ 78 │  ░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░  │ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ ░░░ │ ░░░░░░░░  │",
    "├──────────────────────────────────────────────────────────────────┴───────────┤",
    "│ F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit   │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
    // The value row: 48 65 6C 6C... read little-endian as 8, 16 and 32 bits.
    "LE 8:  72   72 16: 25928  25928 32: 1819043144  1819043144                      ",
};

// The literal is split after \x7F because A to F are hex digits and would be read as part of the
// escape. The 21 bytes fill two grid rows and five cells of a third, so the picture also shows
// cells past the end of the file.
const std::string kSample = "Hello\r\n\x01\xB3\xE9\x7F" "ABCDEFGHIJ";

// Open runs the editor on the sample until the keys run out, and the tests then read the screen it
// left behind. The fixture holds one session, so tests that compare several key scripts make a
// fresh session for each and share only the directory.
class FirstScreen : public ::testing::Test {
 protected:
  void Open(std::string_view keys) {
    run.Term.Type(keys);
    run.Run(dir.Write("sample.bin", kSample));
  }
  // Every cell of the range has this attribute.
  void ExpectAttr(int row, int from, int to, uint8_t attr) {
    // Both ends are included and columns count from 1. The row comes first here, while Attr takes
    // the column first.
    for (int column = from; column <= to; ++column) {
      EXPECT_EQ(run.Attr(column, row), attr) << "row " << row << " column " << column;
    }
  }
  // Declared before the session, so it is destroyed after it and the directory object outlives the
  // run that uses its file.
  TempDir dir;
  Session run;
};

TEST_F(FirstScreen, Picture) {
  Open("");
  // Screen rows count from 1 and the picture's lines from 0. Row 25, below the frame, is compared
  // too.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.Row(row), kFirstScreen[row - 1]) << "row " << row;
  EXPECT_EQ(run.Con.CursorColumnOnScreen(), 9) << "the console cursor on the first hex cell";
  EXPECT_EQ(run.Con.CursorRowOnScreen(), 6);
}

TEST_F(FirstScreen, AttributesOfFrameAndHeader) {
  Open("");
  // An attribute holds the character's colour in its low four bits and the background above them:
  // 7 is grey on black, 15 white on black, 0x78 dark grey on grey.
  ExpectAttr(1, 1, 80, 7);
  ExpectAttr(2, 1, 2, 7);
  ExpectAttr(2, 3, 66, 0x78);  // title bar
  ExpectAttr(2, 67, 69, 7);
  ExpectAttr(2, 70, 78, 15);  // mode label
  ExpectAttr(4, 3, 12, 15);   // file name
  ExpectAttr(4, 34, 34, 7);
  ExpectAttr(4, 36, 43, 15);  // size
  ExpectAttr(4, 47, 54, 15);
  ExpectAttr(4, 58, 66, 15);  // position
  ExpectAttr(4, 68, 68, 7);
  ExpectAttr(4, 70, 77, 15);
  ExpectAttr(6, 3, 4, 7);      // row label
  ExpectAttr(23, 3, 76, 15);   // key summary
  ExpectAttr(24, 1, 80, 7);
}

TEST_F(FirstScreen, AttributesOfCells) {
  Open("");
  // Starts at the second byte's cell, column 12, because the first is the cursor cell and has its
  // own colours. For the same reason the decimal range starts at 40 and the text range at 71.
  ExpectAttr(6, 12, 26, 7);   // unchanged hex cells and their blanks
  ExpectAttr(6, 40, 67, 7);   // unchanged decimal cells
  ExpectAttr(6, 71, 74, 7);   // ordinary text
  // Control bytes are drawn as the letter 64 above them, so 13 becomes M. The brighter attribute
  // is what tells them from real letters.
  ExpectAttr(6, 75, 77, 15);  // CR, LF and 1 as M, J, A
  // Row 8 holds only five bytes, so its sixth cells are the first past the end: column 24 in hex,
  // 56 in decimal and 75 in text.
  ExpectAttr(8, 24, 32, 7);   // shade, unchanged
  ExpectAttr(8, 55, 67, 7);
  ExpectAttr(8, 75, 77, 7);
}

TEST_F(FirstScreen, CursorCellInEachEditMode) {
  struct Case {
    const char* keys;
    // The column being edited shows the cursor in 0x78 and the other two mark the same byte with
    // 1. A third F2 comes round to hex again.
    uint8_t hex, decimal, text;
  } cases[] = {{"", 0x78, 1, 1}, {"F2", 1, 0x78, 1}, {"F2 F2", 1, 1, 0x78}, {"F2 F2 F2", 0x78, 1, 1}};
  for (const auto& c : cases) {
    Session fresh(c.keys);
    fresh.Run(dir.Write("sample.bin", kSample));
    EXPECT_EQ(fresh.Attr(9, 6), c.hex) << c.keys;
    EXPECT_EQ(fresh.Attr(10, 6), c.hex) << c.keys;
    // The hex cell is two columns wide, and the blank behind it must not be coloured with it.
    EXPECT_EQ(fresh.Attr(11, 6), 7) << "no blank after the cursor cell: " << c.keys;
    // A decimal cell is three columns wide, 36 to 38, so its two ends are checked; a text cell is
    // a single column.
    EXPECT_EQ(fresh.Attr(36, 6), c.decimal) << c.keys;
    EXPECT_EQ(fresh.Attr(38, 6), c.decimal) << c.keys;
    EXPECT_EQ(fresh.Attr(70, 6), c.text) << c.keys;
  }
}

TEST_F(FirstScreen, ModeLabelAndConsoleCursorFollowTheMode) {
  struct Case {
    const char* keys;
    // Padded to nine characters, so the comparison also shows that a shorter label leaves nothing
    // of a longer one behind.
    const char* label;
    // Right moves to the second byte, one cell on in each layout: 9 + 3 = 12 in hex, 36 + 4 = 40
    // in decimal, 70 + 1 = 71 in text.
    int column;
  } cases[] = {{"Right", "HEX Mode ", 12}, {"Right F2", "Decimal  ", 40}, {"Right F2 F2", "Text Mode", 71}};
  for (const auto& c : cases) {
    Session fresh(c.keys);
    fresh.Run(dir.Write("sample.bin", kSample));
    EXPECT_EQ(fresh.Row(2, 70, 78), c.label);
    EXPECT_EQ(fresh.Con.CursorColumnOnScreen(), c.column) << c.keys;
    EXPECT_EQ(fresh.Con.CursorRowOnScreen(), 6) << c.keys;
  }
}

// HexString keeps the lowest digits and drops the rest without notice: 0x1234 in two digits is 34,
// and 0x500000000 in eight is all zeros. It suits fields of fixed width, not numbers that may
// outgrow them.
TEST(HexString, FixedNumberOfDigits) {
  struct Case {
    int64_t value;
    int digits;
    const char* text;
  } cases[] = {{0x1234, 2, "34"},        {10, 2, "0A"},         {255, 2, "FF"},          {0, 8, "00000000"},
               {1234567, 8, "0012D687"}, {0x78, 2, "78"},       {0x500000000LL, 8, "00000000"}, {15, 1, "F"}};
  for (const auto& c : cases) EXPECT_EQ(HexString(c.value, c.digits), c.text) << c.value;
  // HexNumber takes the digits as a minimum: 0x105 is padded to eight, and a nine-digit number
  // keeps its leading 5.
  EXPECT_EQ(HexNumber(0x500000000LL, 8), "500000000") << "a wider number is written whole";
  EXPECT_EQ(HexNumber(0x105, 8), "00000105");
}

// Row 4 from column 34 to 80 for a file of this size with the cursor at this
// offset: frame characters as "|", the fields' characters as they are.
class HeaderRow : public ::testing::Test {
 protected:
  // Works on an editor with no file open: the size is only set in State, so values up to INT64_MAX
  // can be drawn without a file of that length.
  std::string Draw(int64_t size, int64_t position) {
    ed.State.FileName = "disk.img";
    ed.State.FileSize = size;
    DrawScreen(ed);
    ShowOffset(ed.Con, position);
    std::string row;
    for (int column = 34; column <= 80; ++column) {
      const Cell& cell = con.CellAt(column, 4);
      // 0xB3 is the vertical line in code page 437. It becomes | to keep the expected strings in
      // ASCII, and another code above 127 becomes ?, which makes the comparison fail visibly.
      row += cell.Code == 0xB3 ? '|' : cell.Code < 128 ? static_cast<char>(cell.Code) : '?';
      const bool frame = column == 34 || column == 45 || column == 56 || column == 68 || column == 80;
      // Blanks inside a field are left out of the attribute check, so their colour is not pinned
      // down by these tests.
      if (frame || cell.Code != ' ') {
        EXPECT_EQ(cell.Attr, frame ? 7 : 15) << "column " << column << " for " << size << " and " << position;
      }
    }
    return row;
  }
  // The order of these members matters: the console refers to the terminal, the program to the
  // console, and ed to a member of the program. They are constructed in the order declared.
  test::ScriptTerminal term;
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
};

// Each number is exact while it fits between its field's frame characters and
// never touches them; below 10^8 (size) and 10^9 (position) nothing moves.
TEST_F(HeaderRow, NumbersFitBetweenTheFrameCharacters) {
  // The decimal size field has ten columns and the position field eleven. So 10000000000, with
  // eleven digits, is shown as 9.31 GiB for a size but still exactly for a position. The hex
  // fields have ten and eleven columns and change to units on their own: 2^40 needs eleven hex
  // digits and fits only as a position.
  struct Case {
    int64_t value;
    const char* asSize;      // columns 34 to 56, the position at 0
    const char* asPosition;  // columns 56 to 80, in a file one byte longer
  } cases[] = {
      {0, "|        0 | 00000000 |", "|         0 | 00000000  |"},
      {99999999, "| 99999999 | 05F5E0FF |", "|  99999999 | 05F5E0FF  |"},
      {999999999, "|999999999 | 3B9AC9FF |", "| 999999999 | 3B9AC9FF  |"},
      {(1LL << 32) - 1, "|4294967295| FFFFFFFF |", "|4294967295 | FFFFFFFF  |"},
      {1LL << 32, "|4294967296|100000000 |", "|4294967296 |100000000  |"},
      {9999999999, "|9999999999|2540BE3FF |", "|9999999999 |2540BE3FF  |"},
      {10000000000, "| 9.31 GiB |2540BE400 |", "|10000000000|2540BE400  |"},
      {0xFFFFFFFFFF, "| 1023 GiB |FFFFFFFFFF|", "|  1023 GiB | FFFFFFFFFF|"},
      {1LL << 40, "| 1.00 TiB | 1.00 TiB |", "|  1.00 TiB |10000000000|"},
      {INT64_MAX, "| 7.99 EiB | 7.99 EiB |", "|  7.99 EiB | 7.99 EiB  |"},
  };
  for (const auto& c : cases) {
    // The row string starts at column 34, so its first 23 characters reach column 56. The position
    // part starts at index 22, the same frame character, which both halves check.
    EXPECT_EQ(Draw(c.value, 0).substr(0, 23), c.asSize) << c.value;
    // The file is one byte longer so that the position is its last byte. INT64_MAX cannot be
    // raised without overflow and serves as both.
    EXPECT_EQ(Draw(c.value == INT64_MAX ? c.value : c.value + 1, c.value).substr(22), c.asPosition) << c.value;
  }
}

TEST_F(HeaderRow, AShortPositionLeavesNothingOfALongOneBehind) {
  Draw(INT64_MAX, 10000000000);
  // Only the position is drawn again, without the frame, so the fields have to blank the longer
  // number themselves.
  ShowOffset(ed.Con, 261);
  std::string row;
  for (int column = 56; column <= 80; ++column) row += static_cast<char>(con.CellAt(column, 4).Code);
  EXPECT_EQ(row, "\xB3       261 \xB3 00000105  \xB3");
}

// Rounding down keeps a size from looking larger than it is: 1535 bytes are 1.499 KiB and show as
// 1.49. Values from 1000 to 1023 keep four digits, since the next unit starts only at 1024.
TEST(BinaryUnits, ThreeDigitsRoundedDown) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0 B"},
               {1023, "1023 B"},
               {1024, "1.00 KiB"},
               {1535, "1.49 KiB"},
               {10LL << 20, "10.0 MiB"},
               {(100LL << 30) - 1, "99.9 GiB"},
               {999LL << 30, "999 GiB"},
               {(1LL << 40) - 1, "1023 GiB"},
               {3LL << 50, "3.00 PiB"},
               {INT64_MAX, "7.99 EiB"}};
  for (const auto& c : cases) EXPECT_EQ(InBinaryUnits(c.value), c.text) << c.value;
}

// Unlike the HeaderRow cases, these sizes come from files the program opened itself, an empty one
// included. The decimal and hex fields decide separately: 20 GiB needs eleven decimal digits and
// is shown in units, while its nine hex digits stay exact.
TEST(Header, FileSizesOfRealFiles) {
  struct Case {
    int64_t size;
    const char* fields;  // columns 34 to 56
  } cases[] = {{0, "│        0 │ 00000000 │"},
               {1234567, "│  1234567 │ 0012D687 │"},
               {123456789, "│123456789 │ 075BCD15 │"},
               {5LL << 30, "│5368709120│140000000 │"},
               {20LL << 30, "│ 20.0 GiB │500000000 │"}};
  for (const auto& c : cases) {
    TempDir dir;
    Session run;
    run.Run(dir.Sparse("big.img", c.size));
    EXPECT_EQ(run.Row(4, 34, 56), c.fields) << c.size;
  }
}

TEST(Header, PositionOfTheCursor) {
  TempDir dir;
  // Two pages of 128 bytes and five steps to the right give 256 + 5 = 261, which is 105 in hex.
  Session run("PgDn PgDn Right Right Right Right Right");
  run.Run(dir.Write("f.bin", test::CountingBytes(300)));
  EXPECT_EQ(run.Row(4, 58, 66), "      261");
  EXPECT_EQ(run.Row(4, 70, 77), "00000105");
}

TEST(Header, TheEndOfALargeImageAndBackToTheStart) {
  TempDir dir;
  // Ctrl-End goes to the last byte, one below the size: 21474836479, whose eleven digits fill the
  // position field from frame to frame.
  Session run("Ctrl-End");
  run.Run(dir.Sparse("disk.img", 20LL << 30));
  EXPECT_EQ(run.Row(4, 56, 80), "│21474836479│4FFFFFFFF  │");
  // Starts again from the long number, so the return to 0 also shows that its digits are cleared.
  Session back("Ctrl-End Ctrl-Home");
  back.Run(dir.PathOf("disk.img"));
  EXPECT_EQ(back.Row(4, 56, 80), "│         0 │ 00000000  │");
}

TEST(Header, DisplayNameFitsBeforeTheFirstRule) {
  // Names of up to 31 characters stay whole. Longer ones keep their first 15 and last 15 around a
  // ~, so the extension stays visible. The two UTF-8 bytes of é become the single code 0x82 and
  // take one column.
  struct Case {
    const char* fileName;
    const char* shown;
  } cases[] = {
      {"/work/data/DATA.BIN", "DATA.BIN"},
      {"plain", "plain"},
      {"/x/a-name-of-thirty-one-characters", "a-name-of-thirty-one-characters"}, {"/x/a-name-of-thirty-three-characters", "a-name-of-thirt~hree-characters"},
      {"/x/a-very-long-name-of-a-disk-image-file.img", "a-very-long-nam~-image-file.img"},
      {"/x/caf\xC3\xA9.bin", "caf\x82.bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayName(c.fileName), c.shown) << c.fileName;
  // The name starts at column 3, so 31 characters end at column 33, just before the rule in column
  // 34.
  EXPECT_EQ(DisplayName("/x/a-very-long-name-of-a-disk-image-file.img").size(), 31u);
}

}  // namespace
}  // namespace quor
