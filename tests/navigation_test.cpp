// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/session.h"
#include "support/temp_files.h"
#include "support/test_names.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

// Plays scripted keys into an editor session on a temporary file, then checks the state and the
// screen they leave. A Move row gives a file size, the keys and where the cursor must end;
// Navigation rebuilds the file offset from that place to check the offset shown and the byte in
// memory. The later tests do the same for the display modes, the quit question and an empty file.
// A page is 128 bytes, in 16 rows of 8.
struct Move {
  int64_t fileSize;
  const char* keys;
  int64_t page;
  int16_t row, column;
};

void PrintTo(const Move& m, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(m.keys)) << " in a file of " << m.fileSize << " bytes ends on page "
      << m.page << ", row " << m.row << ", column " << m.column;
}

class Navigation : public ::testing::TestWithParam<Move> {};

TEST_P(Navigation, EndsOnTheExpectedByte) {
  const Move& m = GetParam();
  TempDir dir;
  Session run(m.keys);
  const auto out = run.Run(dir.Write("f.bin", test::CountingBytes(static_cast<size_t>(m.fileSize))));
  // A script that ran out means the loop still wanted keys after the last one. If it ended sooner,
  // the comparisons below would mean nothing, hence the assert.
  ASSERT_TRUE(out.ScriptRanOut) << out.Report;
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.CurrentPage, m.page);
  EXPECT_EQ(s.LoadedPage, m.page) << "the page shown is the page in memory";
  EXPECT_EQ(s.CursorRow, m.row);
  EXPECT_EQ(s.CursorColumn, m.column);
  EXPECT_EQ(s.CursorOffset, m.row * 8 + m.column);
  // For Ctrl-End in 276 bytes this is 2 * 128 + 2 * 8 + 3 = 275: six spaces and "275" fill the
  // nine columns, and the byte is 275 & 0xFF = 19.
  const int64_t offset = m.page * 128 + m.row * 8 + m.column;
  EXPECT_EQ(run.Row(4, 58, 66), std::string(9 - std::to_string(offset).size(), ' ') + std::to_string(offset));
  EXPECT_EQ(run.Ed.State.PageBuffer[static_cast<size_t>(s.CursorOffset)], offset & 0xFF);
}

// In 276 bytes the last page has no row 3, so three Downs there go to row 1, row 2, then byte 19
// at column 3. Up keeps that column.
INSTANTIATE_TEST_SUITE_P(
    Keys, Navigation,
    ::testing::Values(
        // The top of the file.
        Move{300, "Up", 0, 0, 0}, Move{300, "Left", 0, 0, 0},
        Move{300, "Down Down Down Right Right PgUp", 0, 0, 0},
        // The bottom of the file.
        Move{1024, "Ctrl-End Down", 7, 15, 7}, Move{1024, "Ctrl-End Right", 7, 15, 7},
        Move{300, "PgDn PgDn PgDn", 2, 5, 3}, Move{300, "Ctrl-End Right", 2, 5, 3},
        // Across page edges.
        Move{300, "End Right", 1, 0, 0}, Move{300, "PgDn Left", 0, 15, 7},
        Move{300, "PgDn Right Right Up", 0, 15, 2}, Move{300, "End Left Down", 1, 0, 6},
        Move{1024, "Down Right PgDn", 1, 1, 1}, Move{1024, "PgDn Right PgUp", 0, 0, 1},
        Move{1024, "PgDn PgDn Right Ctrl-Home", 0, 0, 0},
        // Within a page.
        Move{300, "Down Right Home", 0, 0, 0}, Move{300, "End", 0, 15, 7},
        Move{300, "Down Left", 0, 0, 7}, Move{300, "Right Right Right Right Right Right Right Right", 0, 1, 0},
        Move{300, "End Left Left Up", 0, 14, 5},
        // A last page of 20 bytes pulls the cursor back onto byte 19.
        Move{276, "Ctrl-End", 2, 2, 3}, Move{276, "PgDn PgDn End", 2, 2, 3},
        Move{276, "PgDn PgDn PgDn", 2, 2, 3}, Move{276, "PgDn PgDn Down Down Down", 2, 2, 3},
        Move{276, "PgDn PgDn Down Down Down Up", 2, 1, 3}, Move{276, "End PgDn PgDn", 2, 2, 3},
        // And one of 5 bytes.
        Move{133, "Ctrl-End", 1, 0, 4}, Move{133, "Down Down PgDn", 1, 0, 4},
        Move{133, "Ctrl-End Left Left Left Left Left", 0, 15, 7},
        // Keys without a command.
        Move{300, "Right Enter Tab Backspace Esc Ins Del Ctrl-Left F11 F12 Ctrl-A", 0, 0, 1}),
    [](const auto& param_info) {
      return std::to_string(param_info.param.fileSize) + "Bytes_" + test::KeysName(param_info.param.keys);
    });

TEST(Modes, F2CyclesAndRedraws) {
  struct Case {
    const char* keys;
    int16_t mode;
    // Padded to nine characters, the width of columns 78 down to 70, so leftovers of a longer
    // label would show.
    const char* label;
  } cases[] = {{"F2", 2, "Decimal  "}, {"F2 F2", 3, "Text Mode"}, {"F2 F2 F2", 1, "HEX Mode "}};
  for (const auto& c : cases) {
    TempDir dir;
    Session run(c.keys);
    run.Run(dir.Write("f.bin", "abc"));
    EXPECT_EQ(run.Ed.State.EditMode, c.mode);
    EXPECT_EQ(run.Row(2, 70, 78), c.label);
  }
}

TEST(Quit, OnlyYesEndsTheLoop) {
  struct Case {
    const char* keys;
    bool ends;
  } cases[] = {{"F10 y", true}, {"F10 Y", true}, {"F10 n", false}, {"F10 Enter", false}, {"F10 Esc", false},
               {"F10 F1", false}};
  for (const auto& c : cases) {
    TempDir dir;
    Session run(c.keys);
    const auto out = run.Run(dir.Write("f.bin", "abc"));
    // A yes returns from the loop before it asks for another key; after any other answer here the
    // loop goes on and finds the script empty.
    EXPECT_EQ(out.ScriptRanOut, !c.ends) << c.keys;
    EXPECT_FALSE(out.Stopped) << c.keys;
    EXPECT_EQ(run.Con.BellCount(), 1) << "the question rings once: " << c.keys;
    if (c.ends) {
      for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.Row(row), std::string(80, ' ')) << "cleared";
      EXPECT_EQ(run.Attr(40, 12), 7);
    } else {
      EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << "the key summary is back: " << c.keys;
      EXPECT_EQ(run.Row(6, 9, 10), "61");
    }
  }
}

TEST(EmptyFile, CommandsDoNothingAndQuitWorks) {
  TempDir dir;
  const std::string path = dir.Write("empty", "");
  // The closing F10 y must reach the main loop. Were an earlier prompt still open to swallow it,
  // the script would run out and the first check below would fail.
  Session run("4 1 F2 7 F2 A Ctrl-P x F4 F9 F5 1 Enter F6 F7 a Enter F8 F3 Right Down End Ctrl-End PgDn F1 Esc F10 y");
  const auto out = run.Run(path);
  EXPECT_FALSE(out.ScriptRanOut);
  EXPECT_FALSE(out.Stopped);
  EXPECT_EQ(test::SizeOf(path), 0);
  EXPECT_EQ(run.Ed.State.CursorOffset, 0);
}

}  // namespace
}  // namespace quor
