// SPDX-License-Identifier: MIT
// The walks on any number of threads: what they find does not depend on it, a
// process allowed one CPU starts no thread and still takes ESC within a round,
// walks keep the threads and buffers of the first, and a child of fork walks
// without the parent's threads.
#include <dirent.h>
#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "compare_support.h"
#include "features/compare/difference_keys.h"
#include "filewalk/file_bytes.h"
#include "filewalk/piece_walk.h"
#include "filewalk/walk_progress.h"
#include "filewalk/walk_tuning.h"
#include "filewalk/worker_pool.h"
#include "search/backward_search.h"
#include "search/block_search.h"
#include "search/search.h"
#include "search_support.h"
#include "support/in_child.h"
#include "support/resident_memory.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using compare_test::ComparedEditor;
using compare_test::Runs;
using search_test::DirectEditor;
using search_test::Dots;
using test::TempDir;

constexpr size_t kPiece = 4096;

int ThreadsOfProcess() {
  int threads = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  while (const dirent* entry = ::readdir(tasks)) threads += entry->d_name[0] != '.';
  ::closedir(tasks);
  return threads;
}

// The process (its calling thread, which walks) on the first of its CPUs, as
// `taskset -c N` starts it, for as long as this lives.
class OnOneCpu {
 public:
  OnOneCpu() {
    CPU_ZERO(&before_);
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OnOneCpu() { sched_setaffinity(0, sizeof before_, &before_); }
  int CpusBefore() const { return CPU_COUNT(&before_); }

 private:
  cpu_set_t before_;
};

// Every match F8 visits from offset 0, and Shift-F8 from the last byte.
std::vector<int64_t> MatchesVisited(const std::string& path, const std::string& text, bool backward) {
  DirectEditor run(path);
  run.PlaceAt(backward ? test::SizeOf(path) - 1 : 0);
  run.ed.State.SearchText = text;
  std::vector<int64_t> seen;
  for (;;) {
    run.q.Ui.TakeNote();
    if (backward) {
      SearchBackward(run.ed);
    } else {
      SearchNext(run.ed);
    }
    if (run.q.Ui.PendingNote()) return seen;
    seen.push_back(run.Offset());
  }
}

std::vector<int64_t> MatchesCounted(const std::string& bytes, const std::string& text, bool backward) {
  std::vector<int64_t> all;
  for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) {
    if (at > 0 || backward) all.push_back(static_cast<int64_t>(at));  // F8 begins after byte 0
  }
  if (backward) {
    std::reverse(all.begin(), all.end());
    // Shift-F8 begins before the last byte.
    if (!all.empty() && all.front() == static_cast<int64_t>(bytes.size()) - 1) all.erase(all.begin());
  }
  return all;
}

// Every run start Ctrl-N visits from offset 0, and Ctrl-R from the last byte.
std::vector<int64_t> RunsVisited(const std::string& path, const std::string& other, bool backward) {
  ComparedEditor<> run(path, other);
  run.PlaceAt(backward ? test::SizeOf(path) - 1 : 0);
  std::vector<int64_t> seen;
  for (;;) {
    run.q.Ui.TakeNote();
    if (backward) {
      PreviousDifference(run.ed, run.other());
    } else {
      NextDifference(run.ed, run.other());
    }
    if (run.NoteLabel() == kNoMoreDifferences) return seen;
    seen.push_back(run.Offset());
  }
}

std::vector<int64_t> RunsCounted(const Runs& runs, int64_t from, bool backward) {
  std::vector<int64_t> all;
  for (std::optional<int64_t> at = from; (at = backward ? runs.Previous(*at) : runs.Next(*at));) all.push_back(*at);
  return all;
}

// A table of files, each searched and compared on 1, 2, 3 and 4 threads in
// pieces of 4 KiB: every count visits the same matches and the same runs of
// differences, those that counting byte by byte finds.
TEST(WalkWorkers, WhatTheWalksFindDoesNotDependOnTheThreads) {
  TempDir dir;
  const std::string needle = "needle";
  // Matches on both sides of piece edges, overlapping ones, and a last one that
  // ends on the file's last byte.
  std::string edges = Dots(300000, {});
  for (const int64_t at : {0, 4090, 4095, 4096, 8186, 8192, 65530, 131072, 200001}) {
    edges.replace(static_cast<size_t>(at), needle.size(), needle);
  }
  edges.replace(edges.size() - needle.size(), needle.size(), needle);
  std::string overlapping;
  while (overlapping.size() < 50000) overlapping += "nenenenneedle";
  overlapping.resize(50000);
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } files[] = {{"edges", edges, needle}, {"overlapping", overlapping, "nen"}};
  for (const auto& f : files) {
    const std::string path = dir.Write(std::string(f.name) + ".bin", f.bytes);
    // Differences on both sides of piece edges, a long run across several pieces,
    // and a compared file that ends early.
    std::string other = f.bytes;
    for (const size_t at : {size_t{1}, size_t{4095}, size_t{4096}, size_t{12287}, size_t{20000}}) {
      other[at] = static_cast<char>(other[at] ^ 0x20);
    }
    for (size_t at = 30000; at < 42000; ++at) other[at] = '#';
    other.resize(other.size() - 3000);
    const std::string otherPath = dir.Write(std::string(f.name) + ".other", other);
    const Runs runs{f.bytes, other};
    for (const bool backward : {false, true}) {
      const std::vector<int64_t> matches = MatchesCounted(f.bytes, f.text, backward);
      const std::vector<int64_t> starts =
          RunsCounted(runs, backward ? static_cast<int64_t>(f.bytes.size()) - 1 : 0, backward);
      ASSERT_GT(matches.size(), 3u);
      ASSERT_GT(starts.size(), 3u);
      for (const int workers : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << f.name << (backward ? ", backward, " : ", forward, ") << workers
                                        << " threads");
        const TunedWalks tuned({kPiece, workers});
        EXPECT_EQ(MatchesVisited(path, f.text, backward), matches);
        EXPECT_EQ(RunsVisited(path, otherPath, backward), starts);
      }
    }
  }
}

// Allowed one CPU (taskset), the process walks on the calling thread alone and
// starts no thread; allowed more, the same walk does.
TEST(WalkWorkers, OneCpuStartsNoThread) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(4 << 20, {{(4 << 20) - 100, "needle"}}));
  const TunedWalks tuned({kPiece, 0});
  const int threads = ThreadsOfProcess();
  const int helpers = WorkerPool::Shared().Helpers();
  int cpusBefore = 0;
  {
    const OnOneCpu one;
    cpusBefore = one.CpusBefore();
    EXPECT_EQ(WalkWorkers(), 1);
    EXPECT_EQ(MatchesVisited(path, "needle", false), std::vector<int64_t>{(4 << 20) - 100});
    EXPECT_EQ(ThreadsOfProcess(), threads);
    EXPECT_EQ(WorkerPool::Shared().Helpers(), helpers);
  }
  if (cpusBefore < 2) GTEST_SKIP() << "this process may use one CPU only";
  EXPECT_EQ(MatchesVisited(path, "needle", false), std::vector<int64_t>{(4 << 20) - 100});
  EXPECT_GT(WorkerPool::Shared().Helpers(), 0) << "a walk on several CPUs takes no helper: the check shows nothing";
}

// The looks at the pieces run on the threads the walk may use, and no other:
// the calling thread alone on one CPU; on four, helpers take pieces too (each
// look waits a little, so that they certainly do).
TEST(WalkWorkers, PiecesAreLookedAtOnTheThreadsAllowed) {
  test::ScriptTerminal term;
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
  for (const int workers : {1, 4}) {
    SCOPED_TRACE(testing::Message() << workers << " threads");
    const TunedWalks tuned({0, workers});
    std::mutex lock;
    std::set<std::thread::id> lookers;
    WalkSetup setup;
    setup.From = 0;
    setup.Bound = 200;
    setup.PieceStarts = 4;
    setup.BufferBytes = 4096;
    setup.NextRun = [](int64_t from) -> std::optional<StartRun> {
      if (from >= 200) return std::nullopt;
      return StartRun{from, 200};
    };
    setup.Look = [&](const WalkPiece&, uint8_t*) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const std::lock_guard<std::mutex> hold(lock);
      lookers.insert(std::this_thread::get_id());
      return PieceOutcome{};
    };
    EXPECT_EQ(WalkInPieces(ed, setup).What, WalkOutcome::Kind::kNone);
    EXPECT_TRUE(lookers.count(std::this_thread::get_id()));
    if (workers == 1) {
      EXPECT_EQ(lookers.size(), 1u);
    } else {
      EXPECT_GT(lookers.size(), 1u);
      EXPECT_LE(lookers.size(), 4u);
    }
  }
}

// Hands ESC to the look for typed keys number `escAt`, and notes the work done
// at each look.
class EscAtLook : public test::ScriptTerminal {
 public:
  explicit EscAtLook(int escAt) : escAt_(escAt) {}
  std::optional<PcKey> PollKey() override {
    work.push_back(WorkDone());
    if (static_cast<int>(work.size()) == escAt_) return PcKey{27, 0};
    return std::nullopt;
  }
  std::vector<int64_t> work;

 private:
  int escAt_;
};

// F7 from byte 0 of the file with the text, on the terminal given: where the
// cursor ends.
int64_t SearchNextFromStart(test::ScriptTerminal& term, const std::string& path, const std::string& text) {
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
  OpenEditFile(ed, path);
  GoToPage(ed, 0);
  ed.State.SearchText = text;
  SearchNext(ed);
  return ed.State.CurrentPage * 128 + ed.State.CursorOffset;
}

// On one CPU the walk looks at the keys after its first piece and then at
// least once a round of pieces, and ESC stops it at that look: no work is done
// after it, and the cursor stops before the position the look showed.
TEST(WalkWorkers, OnOneCpuEscIsTakenWithinARound) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(8 << 20, {}));
  const OnOneCpu one;
  const TunedWalks tuned({kPiece, 0});
  // Reading a piece, scanning it and comparing as many bytes again, and a little more.
  constexpr int64_t kPieceWork = 4 * kPiece;
  for (const int escAt : {1, 3}) {
    SCOPED_TRACE(testing::Message() << "ESC at look " << escAt);
    EscAtLook term(escAt);
    const int64_t before = WorkDone();
    const int64_t offset = SearchNextFromStart(term, path, "needle");
    ASSERT_GE(term.work.size(), static_cast<size_t>(escAt));
    const int64_t atEsc = term.work[static_cast<size_t>(escAt - 1)];
    EXPECT_EQ(WorkDone(), atEsc) << "work done after ESC was taken";
    EXPECT_LE(term.work.front() - before, kPieceWork) << "before the first look";
    for (int k = 1; k < escAt; ++k) {
      EXPECT_LE(term.work[static_cast<size_t>(k)] - term.work[static_cast<size_t>(k - 1)],
                kMostPiecesPerRound * kPieceWork);
    }
    EXPECT_GT(offset, 0);
    // Forward the pieces begin on the byte after the cursor, at 1.
    EXPECT_EQ(offset % static_cast<int64_t>(kPiece), 0) << "stopped on " << offset;
  }
}

// On one CPU a search takes pieces of kLoneSearchBlockBytes: matches that cross
// their edges are found either way, ESC at the first look stops on the first
// piece's edge, and the larger buffer is kept, not mapped again for each search.
TEST(WalkWorkers, OnOneCpuASearchTakesTheLargerPieces) {
  constexpr auto kLone = static_cast<int64_t>(kLoneSearchBlockBytes);
  TempDir dir;
  const std::string path =
      dir.Write("f.bin", Dots(4 * kLone, {{kLone - 3, "needle"}, {2 * kLone - 1, "needle"}, {3 * kLone, "needle"}}));
  const OnOneCpu one;
  const TunedWalks tuned({0, 0});
  EXPECT_EQ(SearchBlockBytes(), kLoneSearchBlockBytes);
  for (const bool backward : {false, true}) {
    std::vector<int64_t> expected{kLone - 3, 2 * kLone - 1, 3 * kLone};
    if (backward) std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(MatchesVisited(path, "needle", backward), expected) << (backward ? "backward" : "forward");
  }
  const int64_t resident = test::ResidentBytes();
  for (int walk = 0; walk < 10; ++walk) ASSERT_EQ(MatchesVisited(path, "needle", false).size(), 3u);
  EXPECT_LT(test::ResidentBytes() - resident, int64_t{1} << 20) << "each search mapped a buffer of its own";

  EscAtLook term(1);
  // Forward the pieces begin on the byte after the cursor, at 1.
  EXPECT_EQ(SearchNextFromStart(term, path, "absent"), kLone);
}

// A kept buffer grows to the most a walk has asked of it, up to
// kMostKeptBufferBytes, and then stays: a walk that needs less, or as much
// again, takes the same one; only a larger one is mapped for its walk alone.
TEST(WalkWorkers, KeptBuffersGrowOnceAndStay) {
  constexpr size_t kLarger = kKeptBufferBytes + (64 << 10);
  uint8_t* grown = nullptr;
  {
    const WorkerBuffers buffers(1, kLarger);
    grown = buffers.For(0);
    std::memset(grown, 0xA5, kLarger);  // all of it is there to be written
  }
  for (const size_t bytes : {size_t{4096}, kKeptBufferBytes, kLarger}) {
    const WorkerBuffers buffers(1, bytes);
    EXPECT_EQ(buffers.For(0), grown) << bytes << " bytes";
  }
  const WorkerBuffers own(1, kMostKeptBufferBytes + 4096);
  EXPECT_NE(own.For(0), grown);
}

// Walks take the threads and buffers the first walk started: however many
// follow, the process holds no more threads and no more memory.
TEST(WalkWorkers, WalksKeepTheirThreadsAndBuffers) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(4 << 20, {}));
  const TunedWalks tuned({0, 4});
  ASSERT_TRUE(MatchesVisited(path, "needle", false).empty());
  const int threads = ThreadsOfProcess();
  const int64_t resident = test::ResidentBytes();
  for (int walk = 0; walk < 20; ++walk) ASSERT_TRUE(MatchesVisited(path, "needle", walk % 2 == 1).empty());
  EXPECT_EQ(ThreadsOfProcess(), threads);
  // Buffers of their own for each walk would add 20 times 4 of 136 kB; the
  // sanitizers' allocator keeps a little of what each walk frees.
  EXPECT_LT(test::ResidentBytes() - resident, int64_t{2} << 20);
}

// A child of fork has none of its parent's threads: its walks start their own.
TEST(WalkWorkers, AChildOfForkWalksWithoutItsParentsThreads) {
  TempDir dir;
  const int64_t at = (1 << 20) - 50;
  const std::string path = dir.Write("f.bin", Dots(1 << 20, {{at, "needle"}}));
  const TunedWalks tuned({kPiece, 4});
  ASSERT_EQ(MatchesVisited(path, "needle", false), std::vector<int64_t>{at});
  const auto verdict = test::InChild([] { return true; }, [&]() -> std::string {
    const std::vector<int64_t> seen = MatchesVisited(path, "needle", false);
    return seen == std::vector<int64_t>{at} ? "" : "the child's search found something else";
  });
  ASSERT_TRUE(verdict.has_value());
  EXPECT_EQ(*verdict, "");
}

}  // namespace
}  // namespace quor
