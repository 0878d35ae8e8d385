// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <random>
#include <vector>

#include "editor/startup.h"
#include "filewalk/walk_tuning.h"
#include "pagefile/page_access.h"
#include "search/search.h"
#include "search_support.h"
#include "support/key_script.h"
#include "support/script_terminal.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Outcome;
using test::ReadAll;
using test::ScriptEnded;
using test::ScriptTerminal;
using test::Session;
using test::TempDir;
using namespace search_test;

struct Searching {
  const char* name;
  size_t size;
  std::vector<Placed> placed;
  const char* keys;
  int64_t offset;
  const char* row23 = "F1-Help";  // the key summary, or what the last search said
};

void PrintTo(const Searching& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(std::string(c.keys)) << " in " << c.size << " dots with";
  for (const auto& p : c.placed) *os << " " << ::testing::PrintToString(p.bytes) << " at " << p.offset;
  *os << " ends on " << c.offset;
}

class SearchKeys : public ::testing::TestWithParam<Searching> {};

TEST_P(SearchKeys, EndsOnTheOffset) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string file = Dots(c.size, c.placed);
  const std::string path = dir.Write("f.bin", file);
  Session run(c.keys);
  const Outcome out = run.Run(path);
  ASSERT_TRUE(out.ScriptRanOut) << out.Report;
  ExpectOnOffset(run.Ed.State, c.offset, file);
  EXPECT_EQ(run.Row(4, 58, 66), DecimalField(c.offset));
  const std::string row23 = c.row23;
  EXPECT_EQ(run.Row(23, 3, 2 + static_cast<int>(row23.size())), row23) << "no prompt is left waiting";
  EXPECT_EQ(ReadAll(path), file) << "a search writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Typed, SearchKeys,
    ::testing::Values(
        Searching{"StartsOneByteAfterTheCursor", 300, {{0, "AB"}, {40, "AB"}}, "F7 A B Enter", 40},
        Searching{"OneCharacterOnTheNextByte", 300, {{1, "q"}, {50, "q"}}, "F7 q Enter", 1},
        Searching{"OneCharacterOnTheNextPage", 300, {{127, "q"}, {128, "q"}}, "End F7 q Enter", 128},
        Searching{"OverlappingFirst", 10, {{0, "AAAA"}}, "F7 A A Enter", 1},
        Searching{"OverlappingSecond", 10, {{0, "AAAA"}}, "F7 A A Enter F8", 2},
        Searching{"OverlappingNoThird", 10, {{0, "AAAA"}}, "F7 A A Enter F8 F8", 9, "Not found: AA"},
        Searching{"LowerCaseSkipsUpperCase", 300, {{10, "ABC"}, {200, "abc"}}, "F7 a b c Enter", 200},
        Searching{"UpperCaseSkipsLowerCase", 300, {{10, "abc"}, {200, "ABC"}}, "F7 A B C Enter", 200},
        Searching{"MatchSpanningTwoPages", 400, {{100, "mar"}, {125, "marker"}}, "F7 m a r k e r Enter", 125},
        Searching{"MatchSpanningIntoAPartialLastPage", 300, {{253, "marker"}}, "F7 m a r k e r Enter", 253},
        Searching{"MatchEndingOnTheLastByte", 256, {{253, "xyz"}}, "F7 x y z Enter", 253},
        Searching{"TextRunningPastTheEnd", 256, {{100, "xy."}, {254, "xy"}}, "F7 x y z Enter", 255, "Not found: xyz"},
        Searching{"TextRunningPastAPartialEnd", 300, {{298, "xy"}}, "F7 x y z Enter", 299, "Not found: xyz"},
        Searching{"NoMatchEndsOnTheLastByte", 1000, {{0, "nope"}}, "Right F7 n o p e Enter", 999,
                  "Not found: nope"},
        Searching{"F8OnTheLastByteStays", 300, {{5, "z"}, {299, "z"}}, "F7 z Enter F8 F8", 299, "Not found: z"},
        Searching{"F8FromTheLastByteDoesNotWrap", 300, {{5, "z"}}, "F7 z Enter Ctrl-End F8", 299, "Not found: z"},
        Searching{"EscAtThePromptSearchesNothing", 300, {{10, "xy"}, {5, "ab"}, {20, "ab"}},
                  "F7 x y Enter F7 Backspace Backspace a b Esc", 10},
        Searching{"F8AfterEscUsesTheEditedText", 300, {{10, "xy"}, {5, "ab"}, {20, "ab"}, {30, "xy"}},
                  "F7 x y Enter F7 Backspace Backspace a b Esc F8", 20},
        Searching{"ControlCharactersThroughCtrlP", 300, {{100, "\x01\x0D."}, {200, "\x01\x0D\x1B"}},
                  "F7 Ctrl-P Ctrl-A Ctrl-P Enter Ctrl-P Esc Enter", 200},
        Searching{"CodeZeroThroughCtrlPAndAnExtendedKey", 300, {{90, std::string("\0G", 2)}, {150, std::string("\0H", 2)}},
                  "F7 Ctrl-P Up Enter", 150},
        Searching{"HighCodes", 300, {{60, "\xFF\xFE"}, {140, "\xFF\xFF"}}, "F7 #255 #255 Enter", 140},
        Searching{"EmptyF8DoesNothing", 300, {{2, "."}}, "Right F8", 1},
        Searching{"EmptyF7DoesNothing", 300, {{2, "."}}, "Right F7 Enter", 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Shift-F7 with ?? for any byte.
const std::vector<Placed> kExes = {
    {50, "MZ..PX"}, {100, std::string("MZ\x90\x00PE", 6)}, {300, "MZ\x01\xFFPE"}, {500, "mZ..PE"}};
#define MZ_PE "Shift-F7 4 D 5 A ? ? ? ? 5 0 4 5 Enter"

INSTANTIATE_TEST_SUITE_P(
    Masked, SearchKeys,
    ::testing::Values(
        Searching{"AnyByteInTheMiddle", 600, kExes, MZ_PE, 100},
        Searching{"WithSpacesAndLowerCase", 600, kExes, "Shift-F7 4 d Space 5 a Space ? ? ? ? Space 5 0 4 5 Enter",
                   100},
        Searching{"F8GoesOnWithTheMask", 600, kExes, MZ_PE " F8", 300},
        Searching{"F8FindsNoMore", 600, kExes, MZ_PE " F8 F8", 599, "Not found: 4D 5A ?? ?? 50 45"},
        Searching{"ShiftF8GoesBackWithTheMask", 600, kExes, "Ctrl-End " MZ_PE " Shift-F8", 300},
        Searching{"FirstByteAny", 600, kExes, "Shift-F7 ? ? 5 A Enter", 50},
        Searching{"LastByteAny", 600, kExes, "F5 6 0 Enter Shift-F7 4 D ? ? Enter", 100},
        Searching{"AtByteZeroBackward", 300, {{0, "MZ\x10\x20PE"}}, "Ctrl-End " MZ_PE " Shift-F8", 0},
        Searching{"EndingOnTheLastByte", 300, {{294, "MZ\x10\x20PE"}}, MZ_PE, 294},
        Searching{"AnyByteCannotRunPastTheEnd", 300, {{298, "PE"}}, "Shift-F7 5 0 4 5 ? ? Enter", 299,
                   "Not found: 50 45 ??"},
        Searching{"AcrossAPageEdge", 400, {{125, "MZ\x10\x20PE"}}, MZ_PE, 125},
        Searching{"AcrossAPageEdgeBackward", 400, {{125, "MZ\x10\x20PE"}}, "Ctrl-End " MZ_PE " Shift-F8", 125},
        Searching{"OverlapsFirst", 40, {{10, "AAAAAA"}}, "Shift-F7 4 1 ? ? 4 1 Enter", 10},
        Searching{"OverlapsLast", 40, {{10, "AAAAAA"}}, "Shift-F7 4 1 ? ? 4 1 Enter F8 F8 F8", 13},
        Searching{"OverlapsThenNone", 40, {{10, "AAAAAA"}}, "Shift-F7 4 1 ? ? 4 1 Enter F8 F8 F8 F8", 39,
                   "Not found: 41 ?? 41"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
#undef MZ_PE

TEST(Search, EscAtThePromptKeepsTheEditedText) {
  TempDir dir;
  Session run("F7 x y Enter F7 Backspace Backspace a b Esc");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", Dots(300, {{10, "xy"}}))).ScriptRanOut);
  EXPECT_EQ(run.Ed.State.SearchText, "ab");
}

TEST(Search, LastTextIsTheDefault) {
  TempDir dir;
  Session run("F7 x y Enter F7");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", Dots(300, {{10, "xy"}}))).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 12), "Search:xy ");
}

// Byte 126 changed to m (F2 F2: text mode), then a search for "mark" whose
// candidate at 126 compares on into page 1, which holds "rk", and so leaves the
// changed page: forward from byte 0, backward from byte 127 after it.
class SearchFromAChangedPage : public ::testing::TestWithParam<ChangedStart> {};

TEST_P(SearchFromAChangedPage, AsksWhenTheComparisonLeavesThePage) { ExpectAnsweredOnTheWay(GetParam()); }

constexpr const char* kForward = "F2 F2 End Left m Home F7 m a r k Enter";
constexpr const char* kBackward = "F7 m a r k Esc F2 F2 End Left m Shift-F8";

INSTANTIATE_TEST_SUITE_P(
    SaveAnswers, SearchFromAChangedPage,
    ::testing::Values(
        // The comparison used the change; the page then comes back from the file without it.
        ChangedStart{"ForwardNoDropsTheChange", kForward, "N", 126, '.', '.'},
        ChangedStart{"BackwardNoDropsTheChange", kBackward, "N", 126, '.', '.'},
        ChangedStart{"ForwardYesSavesIt", kForward, "Y", 126, 'm', 'm'},
        ChangedStart{"BackwardYesSavesIt", kBackward, "Y", 126, 'm', 'm'},
        // The search stops on the page that stays, change and all: forward on
        // its last byte, backward on its first.
        ChangedStart{"ForwardEscStaysOnThePage", kForward, "Esc", 127, 'm', '.'},
        ChangedStart{"BackwardEscStopsOnTheFirstByteOfThePage", kBackward, "Esc", 0, 'm', '.'}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The candidate at 125 differs at once, but its comparison still steps on into
// page 1 and so asks there; with N the change at 127 is gone before the scan
// comes to it, and "mark" is nowhere in the file.
TEST(Search, ComparisonRunsToTheEndOfTheTextAfterADifference) {
  TempDir dir;
  const std::string file = Dots(400, {{125, "mx."}, {128, "ark"}});
  const std::string path = dir.Write("f.bin", file);
  // m typed over byte 127; its step into page 1 is refused with Esc.
  Session run("F2 F2 End m Esc Home F7 m a r k Enter N");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  ExpectOnOffset(run.Ed.State, 399, file);
  EXPECT_EQ(ReadAll(path), file);
}

TEST(Search, ChangedPageLeftWithNoFindsAMatchFurtherOn) {
  TempDir dir;
  const std::string file = Dots(1000, {{700, "zz"}});
  const std::string path = dir.Write("f.bin", file);
  Session run("F2 F2 m Home F7 z z Enter n");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  ExpectOnOffset(run.Ed.State, 700, file);
  EXPECT_EQ(ReadAll(path), file);
}

// The first place after `after` where the text lies wholly in the file, else the last byte.
int64_t NextMatch(const std::string& file, const std::string& text, int64_t after) {
  const size_t at = file.find(text, static_cast<size_t>(after + 1));
  return at == std::string::npos ? static_cast<int64_t>(file.size()) - 1 : static_cast<int64_t>(at);
}

TEST(Search, F8VisitsTheMatchesInOrder) {
  TempDir dir;
  const std::string file = Dots(4096, {{0, "Q"}, {5, "QQ"}, {127, "QQ"}, {1000, "Q"}, {2047, "QQQ"}, {4095, "Q"}});
  const std::string path = dir.Write("f.bin", file);
  for (const std::string text : {"Q", "QQ", "Q.", "QQQ"}) {
    SCOPED_TRACE(text);
    DirectEditor run(path);
    run.ed.State.SearchText = text;
    std::vector<int64_t> visited, expected;
    for (int64_t at = 0; at != 4095;) {
      at = NextMatch(file, text, at);
      expected.push_back(at);
      SearchNext(run.ed);
      visited.push_back(run.Offset());
      EXPECT_EQ(run.ed.State.LoadedPage, run.ed.State.CurrentPage);
    }
    EXPECT_EQ(visited, expected);
  }
}

// The block scan reads the file in large blocks; a match must be found wherever
// it lies relative to their edges, from any start in the page.
TEST(Search, MatchesAroundBlockEdgesAreFound) {
  TempDir dir;
  const std::string marker = "needle!";
  const int64_t size = (3 << 20) + 300;
  for (const int64_t edge : {int64_t{1} << 20, int64_t{2} << 20}) {
    for (const int64_t shift : {int64_t{0}, int64_t{128}}) {
      for (int64_t delta = -9; delta <= 9; ++delta) {
        for (const int64_t start : {int64_t{0}, int64_t{77}, int64_t{127}}) {
          const int64_t at = edge + shift + delta;
          SCOPED_TRACE(testing::Message() << "marker at " << at << ", start " << start);
          const std::string path = dir.Sparse("f.bin", size);
          test::WriteAt(path, at - 3, "need");  // a near miss just before
          test::WriteAt(path, at, marker);
          DirectEditor run(path);
          run.PlaceAt(start);
          run.ed.State.SearchText = marker;
          SearchNext(run.ed);
          EXPECT_EQ(run.Offset(), at);
          EXPECT_EQ(run.ed.State.LoadedPage, at / 128);
        }
      }
    }
  }
}

class SearchOfALargeFile : public ::testing::Test {
 protected:
  TempDir dir;
  const int64_t size = 64LL << 20;
  const int64_t markerAt = size - 100;
  // Written out in full: the search skips the holes of a sparse file, and these
  // tests need one that it reads block by block.
  std::string path = dir.Write("big.img", std::string(static_cast<size_t>(size), '.'));
  void SetUp() override { test::WriteAt(path, markerAt, "marker"); }
};

TEST_F(SearchOfALargeFile, RunsToTheMarkerWithoutEsc) {
  // Small pieces: the walk shows where it is many times, however fast the machine.
  const TunedWalks tuned({16 << 10, 0});
  WholeRun run("F7 m a r k e r Enter", "", path);
  EXPECT_EQ(run.Offset(), markerAt);
  EXPECT_EQ(run.ed.State.LoadedPage, markerAt / 128);
  // While it runs, the position field shows how far it has come.
  const auto& seen = run.term.PositionsSeen();
  ASSERT_GE(seen.size(), 10u);
  for (size_t k = 1; k < seen.size(); ++k) EXPECT_LT(seen[k - 1], seen[k]) << k;
  EXPECT_GT(seen.front(), 0);
  EXPECT_LE(seen.back(), markerAt);
}

TEST_F(SearchOfALargeFile, EscStopsItOnTheByteReached) {
  WholeRun run("F7 m a r k e r Enter", "Esc", path);
  const int64_t reached = run.Offset();
  const auto& s = run.ed.State;
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, markerAt) << "stopped before the marker";
  EXPECT_EQ(s.LoadedPage, reached / 128);
  EXPECT_EQ(s.CurrentPage, reached / 128);
  EXPECT_EQ(s.CursorRow * 8 + s.CursorColumn, s.CursorOffset);
  EXPECT_EQ(s.PageLength, 128);
  EXPECT_EQ(s.PageBuffer, s.DiskPage);
}

// Keys typed while the search runs would act where it stops, on a screen the
// user has not seen: ESC stops it, the others are dropped and counted.
TEST_F(SearchOfALargeFile, KeysTypedMeanwhileAreDroppedAndCounted) {
  WholeRun stopped("F7 m a r k e r Enter", "Esc", path);
  WholeRun run("F7 m a r k e r Enter", "Right Esc F2 Right", path);
  EXPECT_EQ(run.Offset(), stopped.Offset()) << "no Right was handled after the stop";
  EXPECT_EQ(run.ed.State.EditMode, 1) << "nor F2";
  const std::string note = "3 keys typed during the search were not used";
  std::string row23;
  for (int column = 3; column < 3 + static_cast<int>(note.size()); ++column) {
    row23 += static_cast<char>(run.con.CellAt(column, 23).Code);
  }
  EXPECT_EQ(row23, note);
}

// The byte reached is the one the position field showed when ESC was taken:
// every start before it has been tried, so the cursor stops on the byte
// before it and F8 goes on with the byte reached itself.
TEST_F(SearchOfALargeFile, F8AfterEscGoesOnFromTheByteReached) {
  WholeRun first("F7 m a r k e r Enter", "Esc", path);
  ASSERT_FALSE(first.term.PositionsSeen().empty());
  const int64_t reached = first.term.PositionsSeen().front();
  EXPECT_EQ(first.Offset(), reached - 1);
  // A match that starts on the byte reached: nothing is skipped.
  test::WriteAt(path, reached, "marker");
  WholeRun stopped("F7 m a r k e r Enter", "Esc", path);
  EXPECT_EQ(stopped.Offset(), reached - 1);
  WholeRun resumed("F7 m a r k e r Enter F8", "Esc", path);
  EXPECT_EQ(resumed.Offset(), reached);
  WholeRun again("F7 m a r k e r Enter F8 F8", "Esc", path);
  EXPECT_EQ(again.Offset(), markerAt);
}

// Once the search is on its own pages it must see exactly what the walk through
// the pages would see.
TEST(Search, FileGrownSinceOpeningIsSearchedOnlyToItsKnownEnd) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(256, {}));
  for (const SearchPath searchPath : {SearchPath::kThroughPages, SearchPath::kInPiecesOnceUnchanged}) {
    SCOPED_TRACE(searchPath == SearchPath::kInPiecesOnceUnchanged ? "in pieces" : "byte by byte");
    DirectEditor run(path);
    test::WriteAt(path, 256, Dots(300, {{144, "grown"}}));  // another program appends
    run.ed.State.SearchText = "grown";
    SearchForwardBy(run.ed, searchPath);
    EXPECT_EQ(run.Offset(), 255);
    EXPECT_EQ(run.ed.State.LoadedPage, 1);
    ASSERT_EQ(::truncate(path.c_str(), 256), 0);
  }
}

TEST(SearchPaths, FastPathAndWalkEndAlike) {
  std::mt19937 rng(20261222);
  TempDir dir;
  int changedTrials = 0, matches = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const Trial t = RandomTrial(rng);
    if (!t.changes.empty()) ++changedTrials;
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << t);
    const SeenState walk = RunTrial(dir, t, [](Editor& ed) { SearchForwardBy(ed, SearchPath::kThroughPages); });
    const SeenState fast = RunTrial(dir, t, [](Editor& ed) { SearchForwardBy(ed, SearchPath::kInPiecesOnceUnchanged); });
    ASSERT_EQ(walk, fast);
    if (t.changes.empty()) {
      const int64_t expected = NextMatch(t.file, t.text, t.start);
      ASSERT_EQ(walk.currentPage * 128 + walk.offset, expected);
      if (expected != static_cast<int64_t>(t.file.size()) - 1) ++matches;
    }
  }
  // The seed must give both kinds of trial in numbers.
  EXPECT_GT(changedTrials, 300);
  EXPECT_GT(matches, 100);
}

}  // namespace
}  // namespace quor
