// SPDX-License-Identifier: MIT
// Blocks through the real program: Ctrl-K B and K mark one in either order,
// anywhere in the file; it shows in all three columns and on the title bar;
// H hides it; C, F and R write over the file, W writes it out; view-only runs
// refuse what would change the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "features/blocks/blocks.h"
#include "core/text.h"
#include "support/in_child.h"
#include "support/key_script.h"
#include "blocks_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::GoTo;
using test::Line23;
using test::ReadAll;
using test::Session;
using test::Spelled;
using test::TempDir;

// The page's offsets whose decimal cell carries the block's background; the
// decimal column, since the cursor's cell in the edit mode's column keeps its look.
std::set<int> MarkedOnScreen(const Session& run) {
  std::set<int> marked;
  for (int offset = 0; offset < PAGE_SIZE; ++offset) {
    const uint8_t attr = run.Attr(36 + 4 * (offset % 8), 6 + offset / 8);
    if ((attr & 0x70) == kBlockMark) marked.insert(offset);
  }
  return marked;
}

std::set<int> Span(int first, int last) {
  std::set<int> offsets;
  for (int k = first; k <= last; ++k) offsets.insert(k);
  return offsets;
}

struct Marking {
  const char* Name;
  const char* Keys;
  int64_t First, Last;  // the block; First > Last: none
  const char* Title;    // what the title bar's free end ends with
  std::set<int> Marked;  // on the page shown at the end
};
void PrintTo(const Marking& c, std::ostream* os) { *os << c.Name; }

class BlockMarking : public ::testing::TestWithParam<Marking> {};

TEST_P(BlockMarking, MarksTheBytesAndNamesTheBlock) {
  const Marking& c = GetParam();
  TempDir dir;
  Session run(c.Keys);
  ASSERT_TRUE(run.Run(dir.Write("f.bin", CountingBytes(300))).ScriptRanOut);
  const std::optional<ByteRange> block = run.Q.Block.MarkedRange(run.Ed);
  if (c.First > c.Last) {
    EXPECT_FALSE(block.has_value());
  } else {
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->Offset, c.First);
    EXPECT_EQ(block->Last(), c.Last);
  }
  EXPECT_TRUE(run.Row(2, 3, 66).ends_with(c.Title)) << run.Row(2, 3, 66);
  EXPECT_EQ(MarkedOnScreen(run), c.Marked);
}

INSTANTIATE_TEST_SUITE_P(
    AnyOrderAnywhere, BlockMarking,
    ::testing::Values(
        Marking{"BeginThenEnd", "Right Ctrl-K B Down Ctrl-K K", 1, 9, "block 00000001-00000009, 9 bytes", Span(1, 9)},
        Marking{"EndThenBegin", "Down Ctrl-K k Right Ctrl-K Ctrl-B", 8, 9, "block 00000008-00000009, 2 bytes",
                Span(8, 9)},
        Marking{"TheFirstByteAlone", "Ctrl-K B Ctrl-K K", 0, 0, "block 00000000-00000000, 1 byte", {0}},
        Marking{"TheLastByte", "Ctrl-End Ctrl-K B Ctrl-K K", 299, 299, "block 0000012B-0000012B, 1 byte", {43}},
        Marking{"AcrossAPageEdge", "End Ctrl-K B Right Right Ctrl-K K", 127, 129, "block 0000007F-00000081, 3 bytes",
                Span(0, 1)},
        Marking{"ThePageBeforeShowsItsPart", "End Ctrl-K B Right Right Ctrl-K K PgUp", 127, 129,
                "block 0000007F-00000081, 3 bytes", {127}},
        Marking{"BMovedAgain", "Ctrl-K B Right Right Ctrl-K B Right Ctrl-K K", 2, 3, "block 00000002-00000003, 2 bytes",
                Span(2, 3)},
        Marking{"OneEndIsNoBlock", "Right Ctrl-K B", 1, 0, "block begins at 00000001", {}},
        Marking{"TheEndAlone", "Right Ctrl-K K", 1, 0, "block ends at 00000001", {}},
        Marking{"Hidden", "Ctrl-K B Right Ctrl-K K Ctrl-K H", 1, 0, "a patcher of files, page by page", {}},
        Marking{"ShownAgain", "Ctrl-K B Right Ctrl-K K Ctrl-K H Ctrl-K h", 0, 1, "block 00000000-00000001, 2 bytes",
                Span(0, 1)},
        Marking{"MarkingShowsAHiddenBlock", "Ctrl-K B Right Ctrl-K K Ctrl-K H Right Ctrl-K K", 0, 2,
                "block 00000000-00000002, 3 bytes", Span(0, 2)}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// The block's green stays apart from every other mark laid over it: a changed
// byte's bright foreground, the cursor, a compared file's red (brown together).
TEST(BlockMarks, OtherMarksStayReadableOnTheBlock) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", CountingBytes(300));
  std::string other = CountingBytes(300);
  other[3] = 'x';
  other[4] = 0x41;  // as typed: a changed byte that no longer differs
  Session run("Ctrl-K B Right Right Right Right Ctrl-K K 4 1 Left Left");
  ASSERT_EQ(run.CompareWith(dir.Write("other.bin", other), path), "");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const auto hex = [&](int offset) { return run.Attr(9 + 3 * offset, 6); };
  EXPECT_EQ(hex(0), 0x27) << "an unchanged byte: grey on green";
  EXPECT_EQ(hex(4), 0x2F) << "the byte typed over: bright on green";
  EXPECT_EQ(hex(3), 0x78) << "the cursor's cell in the edit mode's column keeps its look";
  EXPECT_EQ(run.Attr(36 + 4 * 3, 6), 0x61) << "the cursor in the other columns, on the difference and the block";
  EXPECT_EQ(run.Attr(36 + 4 * 2, 6), 0x27);
  EXPECT_EQ(run.Attr(70 + 1, 6), 0x2F) << "a control code in the text column: bright on green";
  EXPECT_EQ(hex(5), 0x07) << "past the block, as without one";
  EXPECT_EQ(run.Attr(9 + 3 * 0 + 2, 6), 0x07) << "the blank after a cell keeps the marks of neighbours apart";
}

std::string Filled(std::string bytes, size_t from, size_t to, const std::string& pattern) {
  for (size_t k = from; k <= to; ++k) bytes[k] = pattern[(k - from) % pattern.size()];
  return bytes;
}

// F over a block that crosses pages, with patterns of one to five bytes: the
// last repeat is cut where the block ends.
TEST(BlockFill, RepeatsThePatternOverTheBlock) {
  for (const std::string& pattern :
       {std::string("\x00", 1), std::string("\xFF"), std::string("\xDE\xAD"), std::string("\x01\x02\x03"),
        std::string("\xDE\xAD\xBE\xEF"), std::string("\x10\x20\x30\x40\x50")}) {
    std::string typed;
    for (const char ch : pattern) typed += (typed.empty() ? "" : " ") + HexString(static_cast<uint8_t>(ch), 2);
    SCOPED_TRACE(typed);
    TempDir dir;
    const std::string path = dir.Write("f.bin", CountingBytes(300));
    Session run("Right Right Ctrl-K B PgDn Down Ctrl-K K Ctrl-K F " + Spelled(typed) + " Enter y");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(ReadAll(path), Filled(CountingBytes(300), 2, 138, pattern));
    EXPECT_EQ(run.Row(23, 3, 78), Line23("Filled: 137 bytes 00000002-0000008A with " + typed));
    EXPECT_EQ(run.Row(7, 9, 10), HexString(static_cast<uint8_t>(pattern[(136 - 2) % pattern.size()]), 2))
        << "the page in memory is read again";
  }
}

// Over many pieces of the write, each repeat goes on where the last piece left it.
TEST(BlockFill, ThePatternRunsOnAcrossThePiecesOfTheWrite) {
  TempDir dir;
  const std::string original = test::RandomBytes(5, (1 << 20) + 100);
  const std::string path = dir.Write("f.bin", original);
  Session run(GoTo(3) + " Ctrl-K B " + GoTo((1 << 20) + 90) + " Ctrl-K K Ctrl-K F 1 0 2 0 3 0 4 0 5 0 Enter y");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_TRUE(ReadAll(path) == Filled(original, 3, (1 << 20) + 90, "\x10\x20\x30\x40\x50"));
}

TEST(BlockFill, APatternIsHexBytesWithoutWildcards) {
  for (const char* typed : {"4", "ZZ", "?? 41", ""}) {
    SCOPED_TRACE(typed);
    TempDir dir;
    const std::string path = dir.Write("f.bin", CountingBytes(300));
    Session run("Ctrl-K B Right Ctrl-K K Ctrl-K F " + Spelled(typed) + " Enter");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Con.BellCount(), 1) << "Enter on what is no pattern beeps";
    EXPECT_EQ(run.Row(23, 3, 12), "Fill with:") << "and the prompt stays";
    EXPECT_EQ(ReadAll(path), CountingBytes(300));
  }
}

// A copy reads as if made through a buffer, whichever way its block and the
// bytes from the cursor overlap, also across the pieces it is read in.
TEST(BlockCopy, OverlappingCopiesReadAsIfThroughABuffer) {
  struct Case {
    const char* name;
    int64_t first, last, to;
  } cases[] = {{"up over its own end", 10, 109, 50},      {"down over its own start", 50, 149, 10},
               {"apart", 0, 9, 200},                       {"onto the last bytes", 0, 99, 200},
               {"up by one, across many pieces", 0, 700000, 1}, {"down by 1000, across many pieces", 1000, 799999, 0},
               {"up by one, across the write's pieces of 16 MiB", 0, (int64_t{33} << 20) + 5, 1}};
  // With the journal each piece is kept first and written in a second pass;
  // without it, read and written in one.
  for (const bool journal : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (journal ? ", journalled" : ", without the journal"));
      TempDir dir;
      const auto size = static_cast<size_t>(std::max<int64_t>(300, c.last + 2));
      const std::string original = test::RandomBytes(7, size);
      const std::string path = dir.Write("f.bin", original);
      // Marked last byte first: the order of the ends does not matter.
      Session run(GoTo(c.last) + " Ctrl-K B " + GoTo(c.first) + " Ctrl-K K " + GoTo(c.to) + " Ctrl-K C y");
      run.Q.Saves.Off = !journal;
      ASSERT_TRUE(run.Run(path).ScriptRanOut);
      std::string expected = original;
      const auto length = static_cast<size_t>(c.last - c.first + 1);
      std::copy_n(original.begin() + c.first, length, expected.begin() + c.to);
      EXPECT_TRUE(ReadAll(path) == expected);
    }
  }
}

}  // namespace
}  // namespace quor
