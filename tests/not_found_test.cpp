// SPDX-License-Identifier: MIT
// A search that finds nothing says so on row 23, in the prompt line's colours,
// until the next key; one that finds, or that the user stops, says nothing.
#include <gtest/gtest.h>

#include <string>

#include "search_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using namespace search_test;
using test::Session;
using test::TempDir;

struct NotFound {
  const char* name;
  const char* keys;
  const char* row23;  // from column 3
  int64_t offset;
};

void PrintTo(const NotFound& c, std::ostream* os) { *os << c.name << ": " << c.keys; }

class SaysNotFound : public ::testing::TestWithParam<NotFound> {};

const std::string kFile = Dots(1000, {{100, "ab"}, {400, "\x7F" "E"}});

TEST_P(SaysNotFound, WithTheTextAsTyped) {
  const auto& c = GetParam();
  TempDir dir;
  Session run(c.keys);
  ASSERT_TRUE(run.Run(dir.Write("f.bin", kFile)).ScriptRanOut);
  const std::string row = c.row23;
  EXPECT_EQ(run.Row(23, 3, 80), row + std::string(77 - row.size(), ' ') + "\u2502");
  EXPECT_EQ(run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset, c.offset);
  // The label as a prompt, the text as typed input.
  for (int column = 3; column <= 12; ++column) EXPECT_EQ(run.Attr(column, 23), 15) << column;
  EXPECT_EQ(run.Attr(13, 23), 15);
  EXPECT_EQ(run.Attr(14, 23), 7);
  EXPECT_EQ(run.Con.BellCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, SaysNotFound,
    ::testing::Values(NotFound{"F7", "F7 n o p e Enter", "Not found: nope", 999},
                      NotFound{"F8", "F7 a b Enter F8", "Not found: ab", 999},
                      NotFound{"ShiftF7AsPairs", "Shift-F7 7 f 4 6 ? ? Enter", "Not found: 7F 46 ??", 999},
                      NotFound{"ShiftF7WithoutSpaces", "Shift-F7 7 f 4 6 Enter", "Not found: 7F 46", 999},
                      NotFound{"ShiftF8", "F7 a b Enter Shift-F8", "Not found: ab", 0},
                      NotFound{"F8AfterShiftF7", "Shift-F7 7 F 4 5 Enter F8", "Not found: 7F 45", 999},
                      NotFound{"ShiftF8AfterShiftF7", "Shift-F7 6 1 6 2 Enter Shift-F8", "Not found: 61 62", 0},
                      NotFound{"F8AfterF7OverShiftF7", "Shift-F7 6 1 Enter F7 n o Enter F8", "Not found: no",
                               999},
                      NotFound{"TextRunningPastTheEnd", "Ctrl-End Left F7 . . . Enter", "Not found: ...", 999}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(NotFound, AControlCharacterShowsAsAtThePrompt) {
  TempDir dir;
  Session run("F7 Ctrl-P Ctrl-A x Enter");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", kFile)).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 15), "Not found: Ax");
  EXPECT_EQ(run.Attr(14, 23), 0x78);
  EXPECT_EQ(run.Attr(15, 23), 7);
}

// The note is no prompt: the value row under the frame shows the bytes at the
// cursor, the last byte, as after a go-to there.
TEST(NotFound, LeavesTheValueRowAsItIs) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  Session run("F7 n o Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 15), "Not found: no");
  Session there("F5 9 9 9 Enter");
  ASSERT_TRUE(there.Run(path).ScriptRanOut);
  EXPECT_NE(there.Row(25), std::string(80, ' '));
  EXPECT_EQ(run.Row(25), there.Row(25));
}

TEST(NotFound, GoesAwayWithTheNextKey) {
  TempDir dir;
  for (const char* key : {"Left", "F2", "x"}) {
    SCOPED_TRACE(key);
    Session run(std::string("F7 n o p e Enter ") + key);
    ASSERT_TRUE(run.Run(dir.Write("f.bin", kFile)).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
  }
}

TEST(NotFound, AFoundOrStoppedSearchSaysNothing) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(400, {{127, "a"}, {128, "rk"}}));
  struct Case {
    const char* keys;
    int64_t offset;
  } cases[] = {
      {"F7 n o p e Enter Ctrl-Home F7 r k Enter", 128},  // not found, then found: nothing
      // Byte 126 changed to m: the comparison leaves the page, ESC keeps it.
      {"F2 F2 End Left m Home F7 m a r k Enter Esc", 127},
      {"Ctrl-End F2 F2 Home m F7 m a r k Esc Shift-F8 Esc", 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session run(c.keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset, c.offset);
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
  }
}

TEST(NotFound, ALongSearchStoppedWithEscSaysNothing) {
  TempDir dir;
  const std::string path = dir.Write("big.img", std::string(size_t{64} << 20, '.'));
  WholeRun run("F7 n o p e Enter", "Esc", path);
  EXPECT_LT(run.Offset(), (int64_t{64} << 20) - 1);
  std::string row;
  for (int column = 3; column <= 9; ++column) row += static_cast<char>(run.con.CellAt(column, 23).Code);
  EXPECT_EQ(row, "F1-Help");
}

}  // namespace
}  // namespace quor
