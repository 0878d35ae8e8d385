// SPDX-License-Identifier: MIT
// Shift-F8: the search backward, typed, across changed pages, and its block path
// against the walk through the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filewalk/walk_tuning.h"
#include "search/backward_search.h"
#include "search_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using namespace search_test;
using test::ReadAll;
using test::Session;
using test::TempDir;

// Checks the backward search both through scripted keys in a session and through direct calls on
// an editor placed at a byte. The typed cases compare the final offset with the state, the screen
// and the untouched file. The direct ones take their expected offsets from PreviousMatch, a plain
// rfind over the file's bytes, or from where a marker was put. Pages hold 128 bytes, so an offset
// is the page times 128 plus the cursor's offset in it. Random trials at the end run the walk
// through the pages and the block path on the same input and demand the same final state.
struct BackSearching {
  const char* name;
  size_t size;
  std::vector<Placed> placed;
  const char* keys;
  int64_t offset;
  const char* row23 = "F1-Help";  // the key summary, or what the last search said
};

class BackSearchKeys : public ::testing::TestWithParam<BackSearching> {};

// One body for all the typed cases below. The overlapping ones show the rule for where a search
// starts: with AAAA at bytes 0 to 3, AA is found from the end at 2, then 1, then 0, since each
// search accepts a match starting one byte before the cursor.
TEST_P(BackSearchKeys, EndsOnTheOffset) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string file = Dots(c.size, c.placed);
  const std::string path = dir.Write("f.bin", file);
  Session run(c.keys);
  const test::Outcome out = run.Run(path);
  ASSERT_TRUE(out.ScriptRanOut) << out.Report;
  ExpectOnOffset(run.Ed.State, c.offset, file);
  EXPECT_EQ(run.Row(4, 58, 66), DecimalField(c.offset));
  const std::string row23 = c.row23;
  // The text starts in column 3, so the 7 characters of "F1-Help" are read from columns 3 to 9.
  EXPECT_EQ(run.Row(23, 3, 2 + static_cast<int>(row23.size())), row23) << "no prompt is left waiting";
  EXPECT_EQ(ReadAll(path), file) << "a search writes nothing";
}

// "F7 ... Esc" sets the text without searching; from the last byte F7 finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Typed, BackSearchKeys,
    ::testing::Values(
        BackSearching{"StartsOneByteBeforeTheCursor", 300, {{40, "AB"}, {100, "AB"}}, "F7 A B Enter F8 Shift-F8", 40},
        BackSearching{"AMatchAtByteZero", 300, {{0, "AB"}, {40, "AB"}}, "F7 A B Enter Shift-F8", 0},
        BackSearching{"ByteZeroStays", 300, {{0, "AB"}, {40, "AB"}}, "F7 A B Enter Shift-F8 Shift-F8", 0,
                      "Not found: AB"},
        BackSearching{"NoMatchEndsOnByteZero", 1000, {{0, "nop"}}, "F7 n o p e Enter Shift-F8", 0,
                      "Not found: nope"},
        BackSearching{"AMatchEndingAfterTheCursor", 300, {{99, "AB"}}, "F7 A B Esc F5 1 0 0 Enter Shift-F8", 99},
        BackSearching{"OverlappingFirst", 10, {{0, "AAAA"}}, "Ctrl-End F7 A A Enter Shift-F8", 2},
        BackSearching{"OverlappingSecond", 10, {{0, "AAAA"}}, "Ctrl-End F7 A A Enter Shift-F8 Shift-F8", 1},
        BackSearching{"OverlappingThird", 10, {{0, "AAAA"}}, "Ctrl-End F7 A A Enter Shift-F8 Shift-F8 Shift-F8", 0},
        BackSearching{"OneCharacterOnThePreviousByte", 300, {{1, "q"}, {127, "q"}}, "F7 q Esc PgDn Home Shift-F8", 127},
        BackSearching{"LowerCaseSkipsUpperCase", 300, {{10, "abc"}, {200, "ABC"}}, "Ctrl-End F7 a b c Enter Shift-F8",
                      10},
        BackSearching{"MatchSpanningTwoPages", 400, {{125, "marker"}, {300, "mar"}},
                      "Ctrl-End F7 m a r k e r Enter Shift-F8", 125},
        BackSearching{"MatchSpanningIntoAPartialLastPage", 300, {{253, "marker"}},
                      "Ctrl-End F7 m a r k e r Enter Shift-F8", 253},
        BackSearching{"MatchEndingOnTheLastByte", 256, {{253, "xyz"}}, "Ctrl-End F7 x y z Enter Shift-F8", 253},
        BackSearching{"TextRunningPastTheEndIsNoMatch", 300, {{100, "xyz"}, {298, "xy"}},
                      "Ctrl-End F7 x y z Enter Shift-F8", 100},
        BackSearching{"ThroughManyPages", 5000, {{3, "far"}, {4000, "fa"}}, "Ctrl-End F7 f a r Enter Shift-F8", 3},
        BackSearching{"EmptyTextDoesNothing", 300, {{0, "."}}, "End Shift-F8", 127}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Page 1 changed, the match on page 0: stepping back over the page edge asks.
TEST(BackSearch, AsksWhenTheScanLeavesAChangedPage) {
  TempDir dir;
  const std::string file = Dots(400, {{50, "mark"}});
  const std::string path = dir.Write("f.bin", file);
  // Byte 178 is 128 + 50, the same place in page 1 as the match has in page 0. So PageBuffer[50]
  // tells which page is in memory: 'm' after Y or N let the search go on, 'z' after Esc, which
  // stays on page 1 at its first byte, 128, with the edit unsaved.
  const std::string keys = "F7 m a r k Enter PgDn F2 F2 z Shift-F8";  // z over byte 178
  struct Answer {
    const char* key;
    int64_t offset;
    char file178;
    char buffer50;  // in memory afterwards: page 0's match, or page 1's edit
  } answers[] = {{"Y", 50, 'z', 'm'}, {"N", 50, '.', 'm'}, {"Esc", 128, '.', 'z'}};
  // The answers share one file, and Y writes z into it, so each round ends by putting the dot back
  // at byte 178.
  for (const auto& a : answers) {
    SCOPED_TRACE(a.key);
    Session run(keys + " " + a.key);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    const auto& s = run.Ed.State;
    EXPECT_EQ(s.CurrentPage * 128 + s.CursorOffset, a.offset);
    EXPECT_EQ(s.LoadedPage, a.offset / 128);
    EXPECT_EQ(ReadAll(path)[178], a.file178);
    EXPECT_EQ(s.PageBuffer[50], a.buffer50);
    ASSERT_EQ(run.Row(4, 58, 66), DecimalField(a.offset));
    test::WriteAt(path, 178, ".");
  }
}

// The last place before `before` where the text lies wholly in the file, else byte 0.
int64_t PreviousMatch(const std::string& file, const std::string& text, int64_t before) {
  // Without this, before - 1 would become the largest size_t and rfind would search the whole
  // file.
  if (before == 0) return 0;
  // The limit is on where a match starts, not where it ends: with before at 128, a QQ at 127
  // counts although it covers byte 128 too.
  const size_t at = file.rfind(text, static_cast<size_t>(before - 1));
  return at == std::string::npos ? 0 : static_cast<int64_t>(at);
}

TEST(BackSearch, ShiftF8VisitsTheMatchesInDescendingOrder) {
  TempDir dir;
  // The runs at 127 and 2047 cross page edges, at 128 and 2048. From 4095, QQ must give 2048,
  // 2047, 127 and 5, then 0, where there is no match but the search ends.
  const std::string file = Dots(4096, {{0, "Q"}, {5, "QQ"}, {127, "QQ"}, {1000, "Q"}, {2047, "QQQ"}, {4095, "Q"}});
  const std::string path = dir.Write("f.bin", file);
  for (const std::string text : {"Q", "QQ", ".Q", "QQQ"}) {
    SCOPED_TRACE(text);
    DirectEditor run(path);
    run.PlaceAt(4095);
    run.ed.State.SearchText = text;
    std::vector<int64_t> visited, expected;
    // The expected offset steers the loop, so it ends at byte 0 even if the search under test
    // stands still.
    for (int64_t at = 4095; at != 0;) {
      at = PreviousMatch(file, text, at);
      expected.push_back(at);
      SearchBackward(run.ed);
      visited.push_back(run.Offset());
      EXPECT_EQ(run.ed.State.LoadedPage, run.ed.State.CurrentPage);
    }
    EXPECT_EQ(visited, expected);
  }
}

// Small blocks put their edges everywhere; a match must be found wherever it lies
// relative to them, from any start.
TEST(BackSearch, MatchesAroundBlockEdgesAreFound) {
  TempDir dir;
  const std::string marker = "needle!";
  for (const size_t block : {size_t{64}, size_t{300}}) {
    // 13 has no factor in common with 64 or 300, so the marker starts at many different distances
    // from multiples of the block size.
    for (int64_t at = 0; at < 1200; at += 13) {
      // The marker covers at to at + 6. The starts are the nearest one that may find it, its last
      // byte, the byte after it, one past the shorter "needle" at at + 40, and the file's last
      // byte.
      for (const int64_t start : {at + 1, at + 6, at + 7, at + 64, int64_t{1399}}) {
        SCOPED_TRACE(testing::Message() << "block " << block << ", marker at " << at << ", start " << start);
        // The second text lacks the marker's last character, so taking it for a match would end
        // the search 40 bytes too high.
        const std::string file = Dots(1400, {{at, marker}, {at + 40, "needle"}});
        const std::string path = dir.Write("f.bin", file);
        DirectEditor run(path);
        run.PlaceAt(std::min<int64_t>(start, 1399));
        run.ed.State.SearchText = marker;
        const TunedWalks tuned({block, 0});
        SearchBackwardBy(run.ed, SearchPath::kInPiecesOnceUnchanged);
        ASSERT_EQ(run.Offset(), at);
        ASSERT_EQ(run.ed.State.LoadedPage, at / 128);
      }
    }
  }
}

class BackSearchOfALargeFile : public ::testing::Test {
 protected:
  TempDir dir;
  const int64_t size = 64LL << 20;
  const int64_t markerAt = 100;
  // Members are initialised in the order they are declared, so dir and size must stay above path.
  std::string path = dir.Write("big.img", std::string(static_cast<size_t>(size), '.'));
  void SetUp() override { test::WriteAt(path, markerAt, "marker"); }
  // ESC at the prompt sets the text without a search.
  static constexpr const char* kKeys = "Ctrl-End F7 m a r k e r Esc Shift-F8";
};

TEST_F(BackSearchOfALargeFile, RunsBackToTheMarkerShowingHowFarItHasCome) {
  // Small pieces: the walk shows where it is many times, however fast the machine.
  const TunedWalks tuned({16 << 10, 0});
  WholeRun run(kKeys, "", path);
  EXPECT_EQ(run.Offset(), markerAt);
  EXPECT_EQ(run.ed.State.LoadedPage, 0);
  const auto& seen = run.term.PositionsSeen();
  ASSERT_GE(seen.size(), 10u);
  // Going backward, each position shown must be lower than the one before. The ASSERT above also
  // guarantees that front and back have something to return.
  for (size_t k = 1; k < seen.size(); ++k) EXPECT_GT(seen[k - 1], seen[k]) << k;
  EXPECT_LT(seen.front(), size - 1);
  EXPECT_GE(seen.back(), markerAt);
}

TEST_F(BackSearchOfALargeFile, EscStopsItOnTheByteReached) {
  WholeRun run(kKeys, "Esc", path);
  // Only bounds are checked here, as the byte where Esc takes effect depends on how the walk is
  // cut into pieces.
  const int64_t reached = run.Offset();
  const auto& s = run.ed.State;
  EXPECT_LT(reached, size - 1);
  EXPECT_GT(reached, markerAt) << "stopped before the marker";
  EXPECT_EQ(s.LoadedPage, reached / 128);
  EXPECT_EQ(s.CurrentPage, reached / 128);
  EXPECT_EQ(s.CursorRow * 8 + s.CursorColumn, s.CursorOffset);
  // The page reached must be loaded whole from the disk, with no change pending in it.
  EXPECT_EQ(s.PageBuffer, s.DiskPage);
  EXPECT_EQ(run.PositionField(), DecimalField(reached));
}

TEST_F(BackSearchOfALargeFile, ShiftF8AfterEscGoesOnFromTheByteReached) {
  const int64_t reached = WholeRun(kKeys, "Esc", path).Offset();
  // A match that starts on the very byte before: nothing between is skipped.
  test::WriteAt(path, reached - 1, "marker");
  WholeRun stopped(kKeys, "Esc", path);
  // The checks after this rely on Esc stopping at the same byte in each run, so that comes first.
  EXPECT_EQ(stopped.Offset(), reached);
  WholeRun resumed(std::string(kKeys) + " Shift-F8", "Esc", path);
  // The marker now starts one byte before the stop and runs on over it; a resumed search that
  // began any lower would miss it and end at the first marker.
  EXPECT_EQ(resumed.Offset(), reached - 1);
  WholeRun again(std::string(kKeys) + " Shift-F8 Shift-F8", "Esc", path);
  EXPECT_EQ(again.Offset(), markerAt);
}

TEST(BackSearchPaths, BlockPathAndWalkEndAlike) {
  // A fixed seed repeats the same trials, so a failure can be run again and the counts at the end
  // hold.
  std::mt19937 rng(20240611);
  TempDir dir;
  const size_t blocks[] = {1, 7, 100, 1000, size_t{1} << 20};
  int changedTrials = 0, matches = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const Trial t = RandomTrial(rng);
    const size_t block = blocks[std::uniform_int_distribution<size_t>(0, 4)(rng)];
    if (!t.changes.empty()) ++changedTrials;
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << t << ", block " << block);
    const SeenState walk = RunTrial(dir, t, [](Editor& ed) { SearchBackwardBy(ed, SearchPath::kThroughPages); });
    const SeenState fast = RunTrial(dir, t, [&](Editor& ed) {
      const TunedWalks tuned({block, 0});
      SearchBackwardBy(ed, SearchPath::kInPiecesOnceUnchanged);
    });
    ASSERT_EQ(walk, fast);
    // PreviousMatch knows only the file's bytes, so it can judge just the trials without changes;
    // the others are checked by comparing the two paths.
    if (t.changes.empty()) {
      const int64_t expected = PreviousMatch(t.file, t.text, t.start);
      ASSERT_EQ(walk.currentPage * 128 + walk.offset, expected);
      // An expected 0 may be a match at byte 0 or no match at all, so it is not counted.
      if (expected != 0) ++matches;
    }
  }
  // The seed must give both kinds of trial in numbers.
  EXPECT_GT(changedTrials, 300);
  EXPECT_GT(matches, 100);
}

}  // namespace
}  // namespace quor
