// SPDX-License-Identifier: MIT
// Shift-F7: the search text typed as hexadecimal byte values.
#include <gtest/gtest.h>

#include <string>

#include "search_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using search_test::Dots;
using search_test::ExpectOnOffset;
using test::ReadAll;
using test::Session;
using test::TempDir;

// Drives the editor with scripted keys on temporary files to check how text typed at the Shift-F7
// prompt turns into search bytes, where the cursor lands, when the bell sounds and what the prompt
// row shows. Session takes the keys, Run plays them on the file, and the checks then read the
// editor state and the screen. A script that ends before Enter or Esc leaves the prompt open to be
// looked at. The literals here are split after \x7F because the hex escape would otherwise swallow
// the E that follows.
const std::string kFile = Dots(600, {{100, "\x7F" "ELF"},
                                     {200, "\x7F" "elf"},
                                     {300, std::string("\0\x0A\x0D", 3)},
                                     {400, "\xFF\xFE"},
                                     {500, "\x7F" "E"}});

struct HexText {
  const char* name;
  const char* typed;
  // A std::string because the control-byte case starts with a zero byte, so its length has to be
  // given explicitly.
  std::string bytes;
  int64_t offset;
};

class HexTexts : public ::testing::TestWithParam<HexText> {};

TEST_P(HexTexts, BecomeTheSearchTextAndAreFound) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  Session run(std::string("Shift-F7 ") + c.typed + " Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Ed.State.SearchText, c.bytes);
  ExpectOnOffset(run.Ed.State, c.offset, kFile);
  EXPECT_EQ(run.Row(4, 58, 66), search_test::DecimalField(c.offset));
  // Both column bounds are inclusive: 3 to 9 is seven cells, the length of F1-Help.
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << "the prompt has closed";
  EXPECT_EQ(run.Con.BellCount(), 0);
  EXPECT_EQ(ReadAll(path), kFile);
}

// Spaces are dropped before the digits are paired, so 7, Space, F, 4, 5 still gives 7F 45. That
// pair stands at 100 and at 500, and the first one wins. The search starts after the cursor, which
// is why 2E, a dot, is found at 1 and not at 0.
INSTANTIATE_TEST_SUITE_P(
    Typed, HexTexts,
    ::testing::Values(
        HexText{"UpperCaseWithoutSpaces", "7 F 4 5 4 C 4 6", "\x7F" "ELF", 100},
        HexText{"LowerCaseWithSpaces", "7 f Space 4 5 Space 4 c Space 4 6", "\x7F" "ELF", 100},
        HexText{"MixedCase", "7 F 4 5 4 c 4 6", "\x7F" "ELF", 100},
        HexText{"CaseOfTheBytesCounts", "7 F 6 5 6 C 6 6", "\x7F" "elf", 200},
        HexText{"SpacesAroundAndDoubled", "Space 7 f Space Space 4 5 Space", "\x7F" "E", 100},
        HexText{"SpaceInsideAPair", "7 Space F 4 5", "\x7F" "E", 100},
        HexText{"ControlBytes", "0 0 0 A 0 d", std::string("\0\x0A\x0D", 3), 300},
        HexText{"HighBytes", "F F f e", "\xFF\xFE", 400},
        HexText{"OneByteOnTheNextByte", "2 E", ".", 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Typed as a text and Enter: the prompt beeps, stays open and searches nothing.
class BadHexTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(BadHexTexts, BeepAndKeepTheFieldOpen) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  Session run(std::string("Shift-F7 ") + GetParam() + " Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut) << "still waiting in the prompt";
  EXPECT_EQ(run.Con.BellCount(), 1);
  EXPECT_EQ(run.Row(23, 3, 13), "Search hex:");
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.CurrentPage * 128 + s.CursorOffset, 0) << "nothing was searched";
  EXPECT_EQ(s.SearchText, "");
}

// The texts fail for an odd number of digits, for a character that is neither a digit nor a space,
// or for a pair that is half masked. "? 4 1 ?" has an even length but splits into ?4 and 1?, so it
// is refused too.
INSTANTIATE_TEST_SUITE_P(Typed, BadHexTexts,
                         ::testing::Values("7 F 4", "7", "7 G", "7 f - 4 5", "x", "0 x 4 1", "Ctrl-P Ctrl-A 4 1",
                                           "#130 4 1", "7 f Space 4",
                                           // ?? is one pair; a text of nothing else would match everywhere.
                                           "? ?", "? ? Space ? ?", "?", "4 ?", "? 4", "4 1 ? ? ?", "? 4 1 ?"));

TEST(HexSearch, AMendedTextIsSearchedAfterTheBeep) {
  TempDir dir;
  // The refused 7F4 stays in the field, so the 5 completes it to 7F 45. The single bell belongs to
  // the first Enter.
  Session run("Shift-F7 7 F 4 Enter 5 Enter");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", kFile)).ScriptRanOut);
  EXPECT_EQ(run.Con.BellCount(), 1);
  EXPECT_EQ(run.Ed.State.SearchText, "\x7F" "E");
  ExpectOnOffset(run.Ed.State, 100, kFile);
}

TEST(HexSearch, TheSearchTextAsPairsIsTheDefault) {
  TempDir dir;
  Session run("F7 a b c Enter Shift-F7");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", Dots(300, {{10, "abc"}}))).ScriptRanOut);
  // Columns 3 to 80 are 78 cells: 11 for the label, 8 for the pairs, 58 blanks and the frame. The
  // field starts at column 14, so the cursor after the eight characters is at 22.
  EXPECT_EQ(run.Row(23, 3, 80), "Search hex:61 62 63" + std::string(58, ' ') + "\u2502");
  EXPECT_EQ(run.Con.CursorColumnOnScreen(), 22);
  // Attr takes the column first and then the row, the reverse of Row.
  EXPECT_EQ(run.Attr(3, 23), 15) << "the prompt";
  EXPECT_EQ(run.Attr(14, 23), 7) << "the field";
}

TEST(HexSearch, ALongTextIsCutToWholePairsThatFitTheField) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(300, {{10, std::string(30, 'a')}}));
  std::string keys = "F7";
  for (int k = 0; k < 30; ++k) keys += " a";
  keys += " Enter Shift-F7";
  std::string pairs = "61";
  // 22 pairs with 21 spaces between them take 65 columns, exactly the field; a 23rd pair would
  // need 68.
  for (int k = 1; k < 22; ++k) pairs += " 61";
  {
    Session run(keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 14, 80), pairs + " \u2502") << "columns 14 to 78, then the frame";
  }
  Session run(keys + " Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Ed.State.SearchText, std::string(22, 'a'));
  // The F7 search left the cursor on 10, where the run of 30 starts. The next search begins at 11,
  // and 22 of the remaining 29 letters match there.
  EXPECT_EQ(run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset, 11);
}

TEST(HexSearch, TheFieldHoldsSixtyFiveCharacters) {
  TempDir dir;
  std::string keys = "Shift-F7";
  // Five more digits than fit; the script stops without Enter, so the odd count of 65 is not
  // judged.
  for (int k = 0; k < 70; ++k) keys += " 4";
  Session run(keys);
  ASSERT_TRUE(run.Run(dir.Write("f.bin", kFile)).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 14, 80), std::string(65, '4') + " \u2502");
}

TEST(HexSearch, F7ShowsTheBytesAsGlyphsAndF8RepeatsTheSearch) {
  TempDir dir;
  {
    Session run("Shift-F7 7 F 4 5 Enter F7");
    ASSERT_TRUE(run.Run(dir.Write("f.bin", kFile)).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 11), "Search:\u2302E");
  }
  Session run("Shift-F7 7 F 4 5 Enter F8");
  ASSERT_TRUE(run.Run(dir.PathOf("f.bin")).ScriptRanOut);
  // The first search stops at 100. The bytes at 200 are 7F 65, no match, so the repeat goes on to
  // 500.
  ExpectOnOffset(run.Ed.State, 500, kFile);
}

// F7 has no form for a byte that stands for any byte ("?" there is a question
// mark): after a masked search it offers no text that would search for
// something else, and F8 still repeats the masked search.
TEST(HexSearch, AMaskedTextIsTheDefaultOfShiftF7Only) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  const std::string masked = "Shift-F7 7 f ? ? 4 c Enter";  // finds 100
  {
    Session run(masked + " Shift-F7");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 22), "Search hex:7F ?? 4C ");
  }
  {
    Session run(masked + " F7");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 59), "Search:" + std::string(50, ' '));
  }
  // Home puts the cursor back on 0, so a repeated search can find 100 again. Plain ELF is found at
  // 101, one past the 7F that the masked text starts with.
  const struct {
    const char* keys;
    int64_t offset;
  } cases[] = {
      {" Home F8", 100},
      // ESC at the untouched field keeps the masked search.
      {" Home F7 Esc F8", 100},
      // An empty answer searches nothing, as at any prompt.
      {" Home F7 Enter", 0},
      {" Home F7 E L F Enter", 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Session run(masked + c.keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    ExpectOnOffset(run.Ed.State, c.offset, kFile);
  }
}

TEST(HexSearch, EscSearchesNothingAndKeepsAValidText) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFile);
  {
    Session run("Shift-F7 F F Esc");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    ExpectOnOffset(run.Ed.State, 0, kFile);
    // Esc still takes over a text that reads as whole bytes, and only the search is left out; the
    // F8 below then finds FF at 400.
    EXPECT_EQ(run.Ed.State.SearchText, "\xFF");
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
  }
  {
    Session run("Shift-F7 F F Esc F8");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    ExpectOnOffset(run.Ed.State, 400, kFile);
  }
  // A text that reads as no bytes leaves the last one.
  Session run("F7 E L F Enter Shift-F7 4 Esc");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Ed.State.SearchText, "ELF");
  EXPECT_EQ(run.Con.BellCount(), 0);
}

TEST(HexSearch, AnEmptyTextSearchesNothing) {
  TempDir dir;
  // Right moves the cursor to 1 first, so the check tells a cursor left alone from one reset to 0.
  Session run("Right Shift-F7 Enter");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", kFile)).ScriptRanOut);
  ExpectOnOffset(run.Ed.State, 1, kFile);
  EXPECT_EQ(run.Con.BellCount(), 0);
}

TEST(HexSearch, BothNewKeysDoNothingOnAnEmptyFile) {
  TempDir dir;
  Session run("Shift-F7 Shift-F8");
  ASSERT_TRUE(run.Run(dir.Write("empty.bin", "")).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << "no prompt";
  EXPECT_EQ(run.Ed.State.CursorOffset, 0);
}

}  // namespace
}  // namespace quor
