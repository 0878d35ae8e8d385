// SPDX-License-Identifier: MIT
// Ctrl-Q A, Ctrl-Q H and Ctrl-L in the real program: each match from the
// cursor asked for in turn, the page's save question where a replace leaves a
// changed page, A's count, question and one write, and what row 23 says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cursor.h"
#include "support/key_script.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::ReadAll;
using test::Session;
using test::Spelled;
using test::TempDir;

// The file as the user sees it: the page in memory laid over what is on disk.
std::string Seen(const Session& run, const std::string& path) {
  std::string bytes = ReadAll(path);
  const auto& s = run.Ed.State;
  for (int k = 0; k < s.PageLength; ++k) bytes[static_cast<size_t>(s.LoadedPage * PAGE_SIZE + k)] = static_cast<char>(s.PageBuffer[static_cast<size_t>(k)]);
  return bytes;
}

std::string TextReplace(const std::string& from, const std::string& with) {
  return "Ctrl-Q A " + Spelled(from) + " Enter " + Spelled(with) + " Enter ";
}

struct Answers {
  const char* name;
  std::string file;
  std::string keys;  // after the texts
  std::string from, with;
  std::string seen;   // the file as seen afterwards
  std::string row23;  // what row 23 begins with
};

void PrintTo(const Answers& c, std::ostream* os) { *os << c.name; }

class ReplaceAnswers : public ::testing::TestWithParam<Answers> {};

TEST_P(ReplaceAnswers, ChangeWhatWasAnsweredAndSaySo) {
  const Answers& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("f.bin", c.file);
  Session run(TextReplace(c.from, c.with) + c.keys);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(Seen(run, path), c.seen);
  EXPECT_EQ(run.Row(23, 3, 2 + static_cast<int>(c.row23.size())), c.row23);
}

INSTANTIATE_TEST_SUITE_P(
    Replace, ReplaceAnswers,
    ::testing::Values(
        // Matches do not overlap: after a replacement the search goes on after it.
        Answers{"OverlapsTakenLeftToRight", "AAAA", "Y Y", "AA", "BB", "BBBB", "2 replaced"},
        Answers{"AnOddOneLeft", "AAA", "Y", "AA", "BB", "BBA", "1 replaced"},
        Answers{"AllOfOverlaps", "AAAA", "A Y", "AA", "BB", "BBBB", "2 replaced"},
        Answers{"YesNoYes", "xAAxAAxAAx", "Y N Y", "AA", "BB", "xBBxAAxBBx", "2 replaced"},
        Answers{"NoToEach", "xAAxAAx", "N N", "AA", "BB", "xAAxAAx", "0 replaced"},
        Answers{"NoSkipsTheMatchWhole", "AAAx", "N", "AA", "BB", "AAAx", "0 replaced"},
        Answers{"EscAtOnce", "xAAxAAx", "Esc", "AA", "BB", "xAAxAAx", "0 replaced"},
        Answers{"YesThenEsc", "xAAxAAxAA", "Y Esc", "AA", "BB", "xBBxAAxAA", "1 replaced"},
        Answers{"NoThenAll", "AAxAAxAA", "N A Y", "AA", "BB", "AAxBBxBB", "2 replaced"},
        // After a Y the page in memory is changed: A's own count follows its save question.
        Answers{"YesThenAll", "AAxAAxAA", "Y A Y Y", "AA", "BB", "BBxBBxBB", "3 replaced"},
        Answers{"AllAnsweredNoAsksAgain", "AAxAA", "A N Y N", "AA", "BB", "BBxAA", "1 replaced"},
        Answers{"AllAnsweredEscStops", "AAxAA", "A Esc", "AA", "BB", "AAxAA", "0 replaced"},
        Answers{"OtherKeysAskAgain", "AAxAA", "X Space Y Esc", "AA", "BB", "BBxAA", "1 replaced"},
        Answers{"FirstAndLastByte", "ABxxAB", "A Y", "AB", "CD", "CDxxCD", "2 replaced"},
        // The bytes a replacement makes are not searched again.
        Answers{"ANewMatchIsNotTaken", "ABB", "Y", "AB", "BA", "BAB", "1 replaced"},
        Answers{"ANewMatchBeforeIsNotTaken", "AAB", "A Y", "AB", "BA", "ABA", "1 replaced"},
        Answers{"NotFound", "xyz", "", "AB", "CD", "xyz", "Not found: AB"}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(Replace, StartsAtTheCursorsByte) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "AAxAAxAA");
  Session run("Right Right Right " + TextReplace("AA", "BB") + "Y Y");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(Seen(run, path), "AAxBBxBB");
}

TEST(Replace, AWithOfAnotherLengthIsRefusedWithBothAndThePromptStays) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "AAxAA");
  Session run("Ctrl-Q A A A Enter B Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 26), "With (2 bytes, not 1):B ");
  // The text typed stays in the field, to be corrected.
  Session fixed("Ctrl-Q A A A Enter B Enter End B Enter Y");
  ASSERT_TRUE(fixed.Run(path).ScriptRanOut);
  EXPECT_EQ(Seen(fixed, path), "BBxAA");
}

TEST(Replace, TheMatchIsMarkedAndTheCursorOnItWhileAsked) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "xxxABCxx");
  Session run(TextReplace("ABC", "abc"));
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 21), "Replace? Y/N/A/ESC:");
  EXPECT_EQ(CursorAt(run.Ed.State), 3);
  // Hex and decimal columns of the match's bytes, the cursor cell of the hex column aside.
  for (const int column : {21, 24, 48, 52, 56, 73, 74, 75}) EXPECT_EQ(run.Attr(column, 6) & 0xF0, 0x50) << column;
  EXPECT_EQ(run.Attr(27, 6) & 0xF0, 0) << "the byte after the match";
  EXPECT_EQ(run.Attr(15, 6) & 0xF0, 0) << "the byte before it";
}

// Ctrl-Q H: ?? in Replace hex is any byte, and in With hex keeps the byte found.
TEST(Replace, HexWithAnyBytesOnBothSides) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", std::string("\x41\x01\x43\x41\x02\x44\x41\x03\x43", 9));
  Session run("Ctrl-Q H " + Spelled("41 ?? 43") + " Enter " + Spelled("?? 5A ??") + " Enter A Y");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(ReadAll(path), std::string("\x41\x5A\x43\x41\x02\x44\x41\x5A\x43", 9));
  EXPECT_EQ(run.Row(23, 3, 12), "2 replaced");
}

// Y answers on a page the replace then leaves are the page's changes: its
// save question decides, as for a search. A match across the page's edge is
// finished on the next page only once the first page's question let it go.
struct Crossing {
  const char* name;
  std::string keys;
  std::vector<int> replaced;  // the matches replaced afterwards, seen
  std::string row23;
};

void PrintTo(const Crossing& c, std::ostream* os) { *os << c.name; }

class ReplaceAcrossPages : public ::testing::TestWithParam<Crossing> {};

TEST_P(ReplaceAcrossPages, TheSaveQuestionDecides) {
  const Crossing& c = GetParam();
  std::string file(300, '.');
  for (const int at : {10, 126, 200}) file.replace(static_cast<size_t>(at), 3, "QRS");
  TempDir dir;
  const std::string path = dir.Write("f.bin", file);
  Session run(TextReplace("QRS", "qrs") + c.keys);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  std::string expected = file;
  for (const int at : c.replaced) expected.replace(static_cast<size_t>(at), 3, "qrs");
  EXPECT_EQ(Seen(run, path), expected);
  EXPECT_EQ(run.Row(23, 3, 2 + static_cast<int>(c.row23.size())), c.row23);
}

INSTANTIATE_TEST_SUITE_P(
    Replace, ReplaceAcrossPages,
    ::testing::Values(Crossing{"SavedOnTheWay", "Y Y Y Y", {10, 126, 200}, "3 replaced"},
                      Crossing{"DroppedOnTheWay", "Y Y N Y", {200}, "1 replaced"},
                      // ESC keeps the page and its first replacement, and takes back the half one.
                      Crossing{"KeptWithEsc", "Y Y Esc", {10}, "1 replaced"},
                      Crossing{"NoAcrossTheEdge", "Y N Y Y", {10, 200}, "2 replaced"},
                      Crossing{"AllFromTheEdge", "N A Y", {126, 200}, "2 replaced"}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(Replace, AChangedPageIsAskedForBeforeAllIsCounted) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "zzAAxAA");
  // The byte typed at the start is the page's own change; A asks for the page first.
  Session run("7 9 Ctrl-Home " + TextReplace("AA", "BB") + "A");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 20), "Save changes? Y/N:");
  Session yes("7 9 Ctrl-Home " + TextReplace("AA", "BB") + "A Y");
  ASSERT_TRUE(yes.Run(path).ScriptRanOut);
  EXPECT_EQ(yes.Row(23, 3, 31), "Replace all 2 from here? Y/N:");
}

TEST(Replace, CtrlLRepeatsTheLastReplaceFromTheCursor) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "AAxAAxAA");
  // F7 in between searches for something else; Ctrl-L keeps its own texts.
  Session run(TextReplace("AA", "BB") + "Y Esc F7 x Enter Ctrl-Home Ctrl-L Y Y");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(Seen(run, path), "BBxBBxBB");
  EXPECT_EQ(run.Row(23, 3, 12), "2 replaced");
  Session none("Ctrl-L");
  ASSERT_TRUE(none.Run(path).ScriptRanOut);
  EXPECT_EQ(none.Row(23, 3, 17), "No replace yet:");
}

TEST(Replace, ViewOnlyRefusesReplaceButListsMatches) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "AAxAA");
  for (const char* keys : {"Ctrl-Q A", "Ctrl-Q H", "Ctrl-L"}) {
    Session run(keys);
    run.Ed.State.ReadOnly = true;
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 36), "View only: nothing can be replaced") << keys;
  }
  Session list("F7 A A Enter Ctrl-Q L");
  list.Ed.State.ReadOnly = true;
  ASSERT_TRUE(list.Run(path).ScriptRanOut);
  EXPECT_EQ(list.Row(6, 2, 24), "   2 matches of \"AA\"   ");
}

// Ctrl-Q L: every match of the last search text, from the start of the file.
TEST(MatchList, NoMatchSaysSo) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "abcabc");
  Session run("F7 z z Enter Ctrl-Q L");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 15), "Not found: zz");
  Session none("Ctrl-Q L");
  ASSERT_TRUE(none.Run(path).ScriptRanOut);
  EXPECT_EQ(none.Row(23, 3, 20), "No search text yet");
}

TEST(MatchList, OneMatchWithItsBytesAndEnterGoesThere) {
  TempDir dir;
  std::string bytes(300, '.');
  bytes.replace(200, 3, "QRS");
  const std::string path = dir.Write("f.bin", bytes);
  Session shown("Shift-F7 5 1 Space 5 2 Enter Ctrl-Home Ctrl-Q L");
  ASSERT_TRUE(shown.Run(path).ScriptRanOut);
  EXPECT_EQ(shown.Row(6, 2, 22), "   1 match of 51 52  ");
  EXPECT_EQ(shown.Row(8, 2, 66), "   000000C8         200  51 52 53 2E 2E 2E 2E 2E 2E 2E 2E 2E  QRS");
  Session run("Shift-F7 5 1 Space 5 2 Enter Ctrl-Home Ctrl-Q L Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(CursorAt(run.Ed.State), 200);
  // Ctrl-Q L's Enter is a jump, as the search's.
  Session back("Shift-F7 5 1 Space 5 2 Enter Ctrl-Home Ctrl-Q L Enter Ctrl-O");
  ASSERT_TRUE(back.Run(path).ScriptRanOut);
  EXPECT_EQ(CursorAt(back.Ed.State), 0);
}

TEST(MatchList, MoreThanAWindowTurnsByPages) {
  TempDir dir;
  std::string bytes(4000, '.');
  for (int k = 0; k < 40; ++k) bytes.replace(static_cast<size_t>(k * 100 + 7), 2, "AA");
  const std::string path = dir.Write("f.bin", bytes);
  Session shown("F7 A A Enter Ctrl-Q L PgDn");
  ASSERT_TRUE(shown.Run(path).ScriptRanOut);
  EXPECT_EQ(shown.Row(6, 2, 24), "   40 matches of \"AA\"  ");
  // A window shows 13; PgDn the next 13, the first of them chosen.
  EXPECT_EQ(shown.Row(8, 5, 12), "0000051B");
  EXPECT_EQ(shown.Attr(5, 8), 0x70);
  Session run("F7 A A Enter Ctrl-Q L PgDn Down Down Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(CursorAt(run.Ed.State), 15 * 100 + 7);
  Session end("F7 A A Enter Ctrl-Q L End Enter");
  ASSERT_TRUE(end.Run(path).ScriptRanOut);
  EXPECT_EQ(CursorAt(end.Ed.State), 39 * 100 + 7);
  Session esc("F7 A A Enter Ctrl-Q L PgDn Esc");
  ASSERT_TRUE(esc.Run(path).ScriptRanOut);
  EXPECT_EQ(CursorAt(esc.Ed.State), 7) << "ESC closes the window where the search left the cursor";
}

TEST(MatchList, ListsTheMatchesAReplaceTakes) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "AAAAAxAA");
  // The last search text is the replace's; its matches do not overlap.
  Session run(TextReplace("AA", "BB") + "Esc Ctrl-Q L");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(6, 2, 21), "   3 matches of \"AA\"");
  EXPECT_EQ(run.Row(8, 5, 12), "00000000");
  EXPECT_EQ(run.Row(9, 5, 12), "00000002");
  EXPECT_EQ(run.Row(10, 5, 12), "00000006");
}

TEST(Replace, CtrlQListsItsChoicesBesideThePlaces) {
  TempDir dir;
  Session run("Ctrl-Q");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", "abc")).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 66), "Quick: 0-9 marker  M markers  G go to  A replace  H hex  L list ");
}

}  // namespace
}  // namespace quor
