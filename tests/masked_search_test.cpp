// SPDX-License-Identifier: MIT
// Shift-F7 with ?? for any byte through a changed page and at the edges of
// blocks, and the block path against the walk through the pages for masked
// texts. The typed cases are among those of search_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filewalk/walk_tuning.h"
#include "search/backward_search.h"
#include "search/search.h"
#include "search_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using namespace search_test;
using test::ReadAll;
using test::Session;
using test::TempDir;

// While the page in memory holds changes the walk through the pages compares:
// byte 0 changed to q, a masked match within the page, then one whose
// comparison leaves the page and so asks the save question.
TEST(MaskedSearch, TheWalkThroughAChangedPageHonoursTheMask) {
  TempDir dir;
  const std::string file = Dots(400, {{20, "M.PE"}, {125, "M-PE"}});
  const std::string path = dir.Write("f.bin", file);
  const std::string keys = "F2 F2 q Home Shift-F7 4 D ? ? 5 0 4 5 Enter";
  {
    Session run(keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    const auto& s = run.Ed.State;
    EXPECT_EQ(s.CurrentPage * 128 + s.CursorOffset, 20);
    EXPECT_EQ(s.PageBuffer[0], 'q') << "no question was asked";
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
  }
  for (const auto& [answer, byte0] : {std::pair<const char*, char>{"N", '.'}, {"Y", 'q'}}) {
    SCOPED_TRACE(answer);
    Session run(keys + " F8");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 20), "Save changes? Y/N:");
    Session answered(keys + " F8 " + answer);
    ASSERT_TRUE(answered.Run(path).ScriptRanOut);
    EXPECT_EQ(answered.Ed.State.CurrentPage * 128 + answered.Ed.State.CursorOffset, 125);
    EXPECT_EQ(ReadAll(path)[0], byte0);
    test::WriteAt(path, 0, ".");
  }
}

// Small blocks put their edges anywhere, and several threads take them: a
// masked marker is found wherever it lies relative to them, from any start,
// and never a near miss just before it.
TEST(MaskedSearch, MatchesAroundBlockEdgesAreFound) {
  TempDir dir;
  const std::string marker = "ne\x01\x02le!";
  const std::vector<bool> any = {false, false, true, true, false, false, false};
  for (const size_t block : {size_t{64}, size_t{300}}) {
    for (const int workers : {1, 4}) {
      for (int64_t at = 10; at < 1200; at += 37) {
        const std::string file = Dots(1400, {{at - 9, "neXXle."}, {at, marker}, {at + 50, "neXXle!"}});
        const std::string path = dir.Write("f.bin", file);
        for (const bool backward : {false, true}) {
          const int64_t start = backward ? at + 50 : at - 8;
          SCOPED_TRACE(testing::Message() << "block " << block << ", " << workers << " threads, marker at " << at
                                          << (backward ? ", backward" : ", forward"));
          DirectEditor run(path);
          run.PlaceAt(start);
          run.ed.State.SearchText = "neXXle!";
          run.ed.State.SearchAnyByte = any;
          const TunedWalks tuned({block, workers});
          if (backward) {
            SearchBackwardBy(run.ed, SearchPath::kInPiecesOnceUnchanged);
          } else {
            SearchForwardBy(run.ed, SearchPath::kInPiecesOnceUnchanged);
          }
          ASSERT_EQ(run.Offset(), at);
          ASSERT_EQ(run.ed.State.LoadedPage, at / 128);
        }
      }
    }
  }
}

// A trial of the search tests, its bytes sometimes mapped onto 0, 0x80 and
// 0xFF, its text sometimes one byte repeated, with a mask, a block size and a
// number of threads.
struct MaskedTrial {
  Trial t;
  std::vector<bool> any;
  size_t block;
  int workers;
  bool backward;
};

MaskedTrial RandomMaskedTrial(std::mt19937& rng) {
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  MaskedTrial m{RandomTrial(rng), {}, 0, 1, pick(0, 1) == 1};
  if (pick(0, 1) == 0) {
    const std::string high("\x00\x80\xFF\xE9", 4);
    auto map = [&](char& ch) { ch = high[static_cast<size_t>(ch - 'a')]; };
    std::for_each(m.t.file.begin(), m.t.file.end(), map);
    std::for_each(m.t.text.begin(), m.t.text.end(), map);
    for (auto& change : m.t.changes) map(change.second);
  }
  if (pick(0, 4) == 0) m.t.text.assign(static_cast<size_t>(pick(1, 6)), m.t.file[0]);
  m.any = pick(0, 3) == 0 ? std::vector<bool>(m.t.text.size(), false) : RandomMask(rng, m.t.text.size(), 3);
  const size_t blocks[] = {1, 7, 100, 1000, size_t{256} << 10};
  m.block = blocks[pick(0, 4)];
  m.workers = pick(1, 4);
  return m;
}

TEST(MaskedSearchPaths, BlockPathAndWalkEndAlike) {
  std::mt19937 rng(20261105);
  TempDir dir;
  int changedTrials = 0, matches = 0, masked = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const MaskedTrial m = RandomMaskedTrial(rng);
    if (!m.t.changes.empty()) ++changedTrials;
    if (std::find(m.any.begin(), m.any.end(), true) != m.any.end()) ++masked;
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << m.t << ", block " << m.block << ", "
                                    << m.workers << " threads" << (m.backward ? ", backward" : ", forward"));
    auto run = [&](SearchPath path) {
      return RunTrial(dir, m.t, [&](Editor& ed) {
        ed.State.SearchAnyByte = m.any;
        const TunedWalks tuned({m.block, m.workers});
        if (m.backward) {
          SearchBackwardBy(ed, path);
        } else {
          SearchForwardBy(ed, path);
        }
      });
    };
    const SeenState walk = run(SearchPath::kThroughPages);
    ASSERT_EQ(run(SearchPath::kInPiecesOnceUnchanged), walk);
    if (!m.t.changes.empty()) continue;
    const SearchPattern pattern(m.t.text, m.any);
    const auto start = static_cast<size_t>(m.t.start);
    const std::optional<size_t> at =
        m.backward ? PreviousStart(m.t.file, pattern, start) : NextStart(m.t.file, pattern, start + 1);
    const int64_t none = m.backward ? 0 : static_cast<int64_t>(m.t.file.size()) - 1;
    ASSERT_EQ(walk.currentPage * 128 + walk.offset, at ? static_cast<int64_t>(*at) : none);
    if (at) ++matches;
  }
  // The seed must give every kind of trial in numbers.
  EXPECT_GT(changedTrials, 300);
  EXPECT_GT(matches, 100);
  EXPECT_GT(masked, 300);
}

}  // namespace
}  // namespace quor
