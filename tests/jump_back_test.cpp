// SPDX-License-Identifier: MIT
// Ctrl-O: back to where the cursor stood before a jump (a search found or not,
// a go-to, Ctrl-Home, Ctrl-End), up to 16 places back, across pages with the
// save question.
#include <gtest/gtest.h>

#include <string>

#include "search_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using namespace search_test;
using test::ReadAll;
using test::Session;
using test::TempDir;

// Types scripted keys into an editor session over a temporary file and checks where Ctrl-O leaves
// the cursor. Two tables drive one parameterised test, for jumps that can be undone and for
// presses with nothing to go back to; separate tests cover the limit on remembered places, the
// save question and an empty file. The file is expected to be 1000 dots with "mark" at 300 and
// 700, so every search target in the tables follows from these two offsets.
const std::string kFile = Dots(1000, {{300, "mark"}, {700, "mark"}});

// bells counts the whole script, so the default 0 also requires the jump itself to be silent, even
// a search that finds nothing.
struct Back {
  const char* name;
  const char* keys;
  int64_t offset;
  int bells = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Back;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Back& c, std::ostream* os) { *os << c.name << ": " << c.keys; }

// The prefixes of the two instantiations keep this fixture's suites apart from the plain TESTs
// named JumpBack; GoogleTest rejects a suite that mixes fixture classes.
class JumpBack : public ::testing::TestWithParam<Back> {};

TEST_P(JumpBack, LandsWhereTheCursorStood) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  Session run(c.keys);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  ExpectOnOffset(run.Ed.State, c.offset, kFile);
  EXPECT_EQ(run.Row(4, 58, 66), DecimalField(c.offset));
  EXPECT_EQ(run.Con.BellCount(), c.bells);
  EXPECT_EQ(ReadAll(path), kFile);
}

// ThreeBack, traced: the jumps leave from 1, 501 and 700, so three presses visit 700, 501 and 1.
// In F8, the search lands on 300, Right makes it 301, and that is where the jump to 700 is undone
// to.
INSTANTIATE_TEST_SUITE_P(
    AfterEachJump, JumpBack,
    ::testing::Values(
        Back{"F7Found", "Right Right F7 m a r k Enter Ctrl-O", 2},
        Back{"F7NotFound", "Right F7 n o p e Enter Ctrl-O", 1},
        Back{"F8", "F7 m a r k Enter Right F8 Ctrl-O", 301},
        Back{"ShiftF7", "Right Shift-F7 6 D 6 1 ? ? 6 B Enter Ctrl-O", 1},
        Back{"ShiftF8", "Ctrl-End F7 m a r k Esc Left Shift-F8 Ctrl-O", 998},
        Back{"ShiftF8NotFound", "F5 2 0 Enter F7 n o Esc Shift-F8 Ctrl-O", 20},
        Back{"F5", "Right F5 5 0 0 Enter Ctrl-O", 1},
        Back{"F6", "Right F6 1 0 0 Enter Ctrl-O", 1},
        Back{"CtrlHome", "F5 5 0 0 Enter Ctrl-Home Ctrl-O", 500},
        Back{"CtrlEnd", "Right Ctrl-End Ctrl-O", 1},
        Back{"OnTheSamePage", "F5 5 0 0 Enter F5 5 1 0 Enter Ctrl-O", 500},
        Back{"EachPressOneFurther", "Right F5 5 0 0 Enter Right F7 m a r k Enter Ctrl-O Ctrl-O", 1},
        Back{"ThreeBack", "Right F5 5 0 0 Enter Right F7 m a r k Enter Ctrl-End Ctrl-O Ctrl-O Ctrl-O", 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Each script ends with a press that must ring once and leave the cursor alone. MovesAreNoJumps
// stays at 128 + 1 + 8 = 137: a page, a byte and a row.
INSTANTIATE_TEST_SUITE_P(
    NothingRemembered, JumpBack,
    ::testing::Values(
        Back{"AtStart", "Right Ctrl-O", 1, 1},
        Back{"MovesAreNoJumps", "PgDn Right Down Ctrl-O", 137, 1},
        Back{"CtrlOIsNoJump", "Right F5 5 0 0 Enter Ctrl-O Ctrl-O", 1, 1},
        Back{"EscAtThePromptIsNoJump", "Right F5 5 Esc Ctrl-O", 1, 1},
        Back{"AnEmptyTextIsNoSearch", "Right F7 Enter Ctrl-O", 1, 1},
        Back{"AllUsedUp", "Right F5 5 0 0 Enter Ctrl-O Right Ctrl-O", 2, 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(JumpBack, RemembersTheLastSixteenPlaces) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  // Seventeen go-tos, from offset 0 to 10, 20, ... 170.
  std::string keys;
  // Offsets are typed as three digits, so k = 3 gives 0 3 0 and k = 17 gives 1 7 0.
  for (int k = 1; k <= 17; ++k) keys += "F5 " + std::string(1, static_cast<char>('0' + k / 10)) + " " +
                                        std::string(1, static_cast<char>('0' + k % 10)) + " 0 Enter ";
  // Each count of presses replays the whole script in a new session, so a failure names the first
  // step that went wrong.
  for (int back = 1; back <= 17; ++back) {
    SCOPED_TRACE(back);
    std::string presses = keys;
    for (int k = 0; k < back; ++k) presses += "Ctrl-O ";
    Session run(presses);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    // Back 16 times from 170 reaches 10: the place before the first jump is forgotten.
    const int64_t expected = back <= 16 ? (17 - back) * 10 : 10;
    EXPECT_EQ(run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset, expected);
    EXPECT_EQ(run.Con.BellCount(), back == 17 ? 1 : 0);
  }
}

// Page 3 changed (x typed over byte 500 in text mode), then Ctrl-O back to 0.
TEST(JumpBack, AsksBeforeLeavingAChangedPage) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  const std::string keys = "F5 5 0 0 Enter F2 F2 x Ctrl-O";
  {
    // The script ends with the question still open, which lets its text be read before any answer.
    Session run(keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 20), "Save changes? Y/N:");
  }
  struct Answer {
    const char* keys;
    int64_t offset;
    char file500;
    char buffer116;  // byte 500 of page 3, or byte 116 of page 0, in memory
  } answers[] = {
      {"Y", 0, 'x', '.'},
      {"N", 0, '.', '.'},
      // ESC keeps the page and the cursor where they were, and the place remembered.
      {"Esc", 501, '.', 'x'},
      {"Esc Ctrl-O Y", 0, 'x', '.'},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.keys);
    Session run(keys + " " + a.keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    const auto& s = run.Ed.State;
    EXPECT_EQ(s.CurrentPage * 128 + s.CursorOffset, a.offset);
    // Offset 501 lies on page 3 and offset 0 on page 0; this catches a cursor that moved without
    // its page being loaded.
    EXPECT_EQ(s.LoadedPage, a.offset / 128);
    // Byte 500 is 3 * 128 + 116, hence index 116.
    EXPECT_EQ(s.PageBuffer[116], a.buffer116);
    EXPECT_EQ(ReadAll(path)[500], a.file500);
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
    EXPECT_EQ(run.Row(4, 58, 66), DecimalField(a.offset));
    // Puts the dot back after a Y, since the next answer starts from the same file.
    test::WriteAt(path, 500, ".");
  }
}

// With no bytes there is no earlier place to return to; one bell is expected for both keys
// together.
TEST(JumpBack, BeepsOnAnEmptyFile) {
  TempDir dir;
  Session run("Ctrl-End Ctrl-O");
  ASSERT_TRUE(run.Run(dir.Write("empty.bin", "")).ScriptRanOut);
  EXPECT_EQ(run.Con.BellCount(), 1);
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
}

}  // namespace
}  // namespace quor
