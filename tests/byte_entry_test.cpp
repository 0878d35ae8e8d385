// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/session.h"
#include "support/test_names.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::Session;
using test::TempDir;

// Types scripted keys into an editor session opened on a temporary file of counting bytes, then
// reads the page buffer, cursor offset, edit mode and bell count the session is left with. The
// table rows share one parameterized body, which compares a few leading bytes of the page; the
// separate tests at the end cover the last byte of a page or file, undo on an unchanged page, and
// the screen. State is read after Run has come back, and a session's keys are fixed when it is
// built.
struct Entry {
  const char* keys;  // typed from byte 0 of a 256-byte file holding 0, 1, 2, ...
  std::vector<int> bytes;  // bytes 0, 1, 2 afterwards
  int16_t cursor;          // offset of the cursor afterwards
  // 1 when a run starts, 2 after one F2 and 3 after two.
  int16_t mode;
};

// gtest finds this by argument-dependent lookup when it reports a failing row. The keys are
// wrapped in std::string because a bare const char* would be printed with its address.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(e.keys)) << " gives bytes " << ::testing::PrintToString(e.bytes)
      << ", cursor " << e.cursor << ", mode " << e.mode;
}

// The name comes from the keys alone and gtest wants unique names, so one suite cannot hold two
// rows with the same keys.
std::string EntryName(const ::testing::TestParamInfo<Entry>& info) { return test::KeysName(info.param.keys); }

class ByteEntry : public ::testing::TestWithParam<Entry> {};

TEST_P(ByteEntry, StoresAndMoves) {
  const Entry& e = GetParam();
  TempDir dir;
  Session run(e.keys);
  const auto out = run.Run(dir.Write("f.bin", CountingBytes(256)));
  // Running out of keys means the editor was still waiting for input; had it ended earlier, the
  // state below would not reflect the whole script.
  ASSERT_TRUE(out.ScriptRanOut);
  const auto& s = run.Ed.State;
  for (size_t k = 0; k < e.bytes.size(); ++k) EXPECT_EQ(s.PageBuffer[k], e.bytes[k]) << "byte " << k;
  EXPECT_EQ(s.CursorOffset, e.cursor);
  EXPECT_EQ(s.EditMode, e.mode);
  EXPECT_EQ(run.Con.BellCount(), 0) << "no question on the page";
}

// Two digits fill a byte and move on; a lone digit is stored at once. In "4 5 6" the 6 opens byte
// 1, giving 0x45 and 6 with the cursor still on 1.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, ByteEntry,
    ::testing::Values(Entry{"4 1", {0x41, 1, 2}, 1, 1}, Entry{"a b", {0xAB, 1, 2}, 1, 1},
                      Entry{"4 Right", {4, 1, 2}, 1, 1}, Entry{"4 g", {4, 1, 2}, 0, 1},
                      Entry{"4 F2", {4, 1, 2}, 0, 2}, Entry{"4 Esc", {4, 1, 2}, 0, 1},
                      Entry{"g 4 1", {0x41, 1, 2}, 1, 1}, Entry{"F F F F", {0xFF, 0xFF, 2}, 2, 1},
                      Entry{"4 5 6", {0x45, 6, 2}, 1, 1}, Entry{"Ctrl-P a 1", {0xA1, 1, 2}, 1, 1}),
    EntryName);

// The third digit moves on, leading zeros counted. In "2 5 6 0 0 1" the cell holds 2, 25, then 6
// as 256 is too big, 60, then 0 as 600 is too big, then 1; that last value has two digits, so the
// cursor stays.
INSTANTIATE_TEST_SUITE_P(
    Decimal, ByteEntry,
    ::testing::Values(Entry{"F2 2 5 5", {255, 1, 2}, 1, 2}, Entry{"F2 0 0 7", {7, 1, 2}, 1, 2},
                      Entry{"F2 7 Enter", {7, 1, 2}, 0, 2}, Entry{"F2 Right 1 2 Left", {0, 12, 2}, 0, 2},
                      Entry{"F2 a 9", {9, 1, 2}, 0, 2},
                      // A digit that would pass 255 starts a new value in the same cell.
                      Entry{"F2 2 5 6", {6, 1, 2}, 0, 2}, Entry{"F2 2 5 6 0 Enter", {60, 1, 2}, 0, 2},
                      Entry{"F2 2 5 6 0 0", {0, 1, 2}, 0, 2}, Entry{"F2 2 5 6 0 0 1", {1, 1, 2}, 0, 2},
                      Entry{"F2 9 9 9", {9, 1, 2}, 0, 2}, Entry{"F2 1 9 9", {199, 1, 2}, 1, 2}),
    EntryName);

INSTANTIATE_TEST_SUITE_P(
    Text, ByteEntry,
    ::testing::Values(Entry{"F2 F2 A", {65, 1, 2}, 1, 3}, Entry{"F2 F2 Ctrl-P Ctrl-A", {1, 1, 2}, 1, 3},
                      Entry{"F2 F2 Ctrl-P Ctrl-P", {16, 1, 2}, 1, 3}, Entry{"F2 F2 Ctrl-P Esc", {27, 1, 2}, 1, 3},
                      Entry{"F2 F2 Ctrl-P Enter", {13, 1, 2}, 1, 3},
                      Entry{"F2 F2 Ctrl-P F1", {0, 59, 2}, 2, 3},  // the scan code arrives as ";"
                      Entry{"F2 F2 é #255 Space", {130, 255, 32}, 3, 3},
                      Entry{"F2 F2 Enter Tab Ctrl-A", {0, 1, 2}, 0, 3},
                      // Typed text is stored as typed: case, digits and punctuation kept.
                      Entry{"F2 F2 a", {97, 1, 2}, 1, 3}, Entry{"F2 F2 z a B", {122, 97, 66}, 3, 3},
                      Entry{"F2 F2 0 7 9", {48, 55, 57}, 3, 3}, Entry{"F2 F2 ! , ~", {33, 44, 126}, 3, 3},
                      Entry{"F2 F2 - [ {", {45, 91, 123}, 3, 3}),
    EntryName);

// F9 stores the value typed last, F4 restores one byte, and both step right. F3 restores the page
// after y; n and Esc keep the changes.
INSTANTIATE_TEST_SUITE_P(
    UndoAndCopy, ByteEntry,
    ::testing::Values(Entry{"3 Right Right F9", {3, 1, 3}, 3, 1}, Entry{"F9", {0, 1, 2}, 1, 1},
                      Entry{"4 1 Left F4", {0, 1, 2}, 1, 1}, Entry{"F4", {0, 1, 2}, 1, 1},
                      Entry{"4 1 4 2 F3 y", {0, 1, 2}, 2, 1}, Entry{"4 1 4 2 F3 n", {0x41, 0x42, 2}, 2, 1},
                      Entry{"4 1 4 2 F3 Esc", {0x41, 0x42, 2}, 2, 1}),
    EntryName);

// End lands on offset 127 of a 128-byte page, so finishing a value there means leaving a changed
// page. Esc refuses and the cursor stays; y saves and loads page 1.
TEST(ByteEntryAtEdges, ValueOnThePagesLastByteAsksToSaveAtOnce) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", CountingBytes(256));
  Session run("End 4 1 Esc");
  run.Run(path);
  const auto& s = run.Ed.State;
  EXPECT_EQ(run.Con.BellCount(), 1);
  EXPECT_EQ(s.LoadedPage, 0);
  EXPECT_EQ(s.CursorOffset, 127) << "on the byte just typed";
  EXPECT_EQ(s.PageBuffer[127], 0x41);

  Session saved("End 4 1 y");
  saved.Run(path);
  EXPECT_EQ(saved.Ed.State.LoadedPage, 1);
  EXPECT_EQ(saved.Ed.State.CursorOffset, 0);
  EXPECT_EQ(test::ReadAll(path)[127], 0x41);
}

// 300 bytes are two full pages and 44 more, so the last byte is offset 43 of page 2 and there is
// nowhere to move on to.
TEST(ByteEntryAtEdges, ValueOnTheFilesLastByteStays) {
  TempDir dir;
  Session run("Ctrl-End 4 1");
  run.Run(dir.Write("f.bin", CountingBytes(300)));
  EXPECT_EQ(run.Ed.State.CursorOffset, 43);
  EXPECT_EQ(run.Ed.State.PageBuffer[43], 0x41);
  EXPECT_EQ(run.Con.BellCount(), 0);
}

TEST(ByteEntryAtEdges, UndoCursorAndCopyStayOnThePagesLastByte) {
  struct Case {
    const char* keys;
    // Byte 127 also holds the number 127, which is what F4 must bring back.
    int value;
  } cases[] = {{"3 Left End F9", 3}, {"End F9 F4", 127}, {"End 5 F4", 127}};
  for (const auto& c : cases) {
    TempDir dir;
    Session run(c.keys);
    run.Run(dir.Write("f.bin", CountingBytes(256)));
    EXPECT_EQ(run.Ed.State.CursorOffset, 127) << c.keys;
    EXPECT_EQ(run.Ed.State.LoadedPage, 0) << c.keys;
    EXPECT_EQ(run.Ed.State.PageBuffer[127], c.value) << c.keys;
    EXPECT_EQ(run.Con.BellCount(), 0) << "no save question: " << c.keys;
  }
}

TEST(ByteEntryAtEdges, UndoPageOnAnUnchangedPageShowsNothing) {
  TempDir dir;
  Session run("F3");
  run.Run(dir.Write("f.bin", CountingBytes(256)));
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
  EXPECT_EQ(run.Term.Presents(), 2) << "no prompt waited for a key";
}

// Row takes a row and then columns, while Attr takes the column first, so Row(6, 12, 13) and
// Attr(12, 6) look at the same cell.
TEST(ByteEntryAtEdges, PartialValueShowsAtOnceAndBright) {
  TempDir dir;
  Session run("Right 7");
  run.Run(dir.Write("f.bin", CountingBytes(256)));
  EXPECT_EQ(run.Row(6, 12, 13), "07");
  EXPECT_EQ(run.Attr(12, 6), 0x78);
  EXPECT_EQ(run.Attr(40, 6), 9) << "changed, in the other column";
  EXPECT_EQ(run.Row(4, 58, 66), "        1");
}

}  // namespace
}  // namespace quor
