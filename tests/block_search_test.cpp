// SPDX-License-Identifier: MIT
// The block path of both searches on what the walk through the pages never sees
// apart: the holes of sparse files, a read that fails, the memory of the block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/stop.h"
#include "editor/quorlin.h"
#include "filewalk/walk_progress.h"
#include "filewalk/walk_tuning.h"
#include "search/backward_search.h"
#include "search/search.h"
#include "search_support.h"
#include "support/fault_injection.h"
#include "support/resident_memory.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using namespace search_test;
using test::TempDir;

constexpr int64_t kBlock = 4096;  // the usual file system block: holes come in these

// Whether the file system keeps a hole where nothing was written.
bool ReportsHoles(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
  ::close(fd);
  return hole == 0;
}

// A file of that size that holds only holes.
void MakeEmpty(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::ftruncate(fd, size) != 0) throw std::runtime_error("cannot make " + path);
  ::close(fd);
}

// A sparse file: its size, and which of its 4 KiB blocks hold written bytes.
struct SparseFile {
  std::string bytes;  // as it reads, holes as zeros
  std::vector<bool> written;
};

SparseFile MakeSparse(std::mt19937& rng, const std::string& path) {
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  SparseFile f;
  const int blocks = pick(1, 24);
  const auto size = static_cast<size_t>((blocks - 1) * kBlock + pick(1, static_cast<int>(kBlock)));
  f.bytes.assign(size, '\0');
  const int density = pick(1, 4);
  for (int b = 0; b < blocks; ++b) f.written.push_back(pick(0, 4) < density);
  // Data at the very start or end, or holes there, in good numbers.
  if (pick(0, 2) == 0) f.written.front() = !f.written.front();
  if (pick(0, 2) == 0) f.written.back() = !f.written.back();
  // Few letters give many matches; many letters make a piece of the file rare.
  const std::string alphabet = std::string("\0abcdefghijklmno", 16).substr(0, pick(0, 1) == 0 ? 3 : 16);
  MakeEmpty(path, static_cast<off_t>(size));
  for (int b = 0; b < blocks; ++b) {
    if (!f.written[static_cast<size_t>(b)]) continue;
    const auto from = static_cast<size_t>(b * kBlock);
    const size_t length = std::min(static_cast<size_t>(kBlock), size - from);
    for (size_t k = 0; k < length; ++k) f.bytes[from + k] = alphabet[static_cast<size_t>(pick(0, int(alphabet.size()) - 1))];
    test::WriteAt(path, static_cast<int64_t>(from), f.bytes.substr(from, length));
  }
  return f;
}

// One edge between two blocks of the file, where data and a hole may meet.
int64_t PickEdge(std::mt19937& rng, const SparseFile& f) {
  if (f.written.size() < 2) return 0;
  return std::uniform_int_distribution<int64_t>(1, static_cast<int64_t>(f.written.size()) - 1)(rng) * kBlock;
}

// Within a few bytes of the edge, often; anywhere, otherwise.
int64_t NearEdge(std::mt19937& rng, const SparseFile& f, int64_t edge) {
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  const auto size = static_cast<int64_t>(f.bytes.size());
  if (pick(0, 3) == 0) return pick(0, static_cast<int>(size) - 1);
  return std::clamp<int64_t>(edge + pick(-7, 7), 0, size - 1);
}

std::string MakeNeedle(std::mt19937& rng, const SparseFile& f, int64_t edge) {
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  const auto length = static_cast<size_t>(pick(1, 6));
  switch (pick(0, 4)) {
    case 0:  // a piece of the file, which may cross from data into a hole
      return f.bytes.substr(static_cast<size_t>(NearEdge(rng, f, edge)), length);
    case 1:
      return std::string(length, '\0');
    case 2:
      return std::string(length, '\0') + "a";
    case 3:
      return "b" + std::string(length, '\0');
    default: {
      std::string text;
      for (size_t k = 0; k < length; ++k) text += "\0a"[pick(0, 1)];
      return text;
    }
  }
}

TEST(SparseSearch, BothPathsEndAsTheWalkDoes) {
  TempDir dir;
  if (!ReportsHoles(dir.Sparse("probe.bin", 1 << 20))) GTEST_SKIP() << "this file system keeps no holes";
  std::mt19937 rng(7340033);
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  const size_t blocks[] = {97, 1000, 4096, 65536, size_t{1} << 20};
  int found = 0, foundInHoles = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::string path = dir.PathOf("sparse.bin");
    const SparseFile f = MakeSparse(rng, path);
    // The needle and the start near the same edge, so that a match across it is
    // the one to find.
    const int64_t edge = PickEdge(rng, f);
    const std::string text = MakeNeedle(rng, f, edge);
    const int64_t start = NearEdge(rng, f, edge);
    const size_t block = blocks[pick(0, 4)];
    const bool backward = pick(0, 1) == 1;
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": size " << f.bytes.size() << ", text of "
                                    << text.size() << " starting " << int(text[0]) << ", start " << start
                                    << (backward ? ", backward" : ", forward") << ", block " << block);
    auto run = [&](SearchPath searchPath) {
      DirectEditor editor(path);
      editor.PlaceAt(start);
      editor.ed.State.SearchText = text;
      const TunedWalks tuned({block, 0});
      if (backward) {
        SearchBackwardBy(editor.ed, searchPath);
      } else {
        SearchForwardBy(editor.ed, searchPath);
      }
      return SeenAfter(editor, path);
    };
    const SeenState walk = run(SearchPath::kThroughPages);
    ASSERT_EQ(run(SearchPath::kInPiecesOnceUnchanged), walk);
    size_t at;
    if (backward) {
      at = start == 0 ? std::string::npos : f.bytes.rfind(text, static_cast<size_t>(start - 1));
      ASSERT_EQ(walk.currentPage * 128 + walk.offset, at == std::string::npos ? 0 : static_cast<int64_t>(at));
    } else {
      at = f.bytes.find(text, static_cast<size_t>(start + 1));
      ASSERT_EQ(walk.currentPage * 128 + walk.offset,
                at == std::string::npos ? static_cast<int64_t>(f.bytes.size()) - 1 : static_cast<int64_t>(at));
    }
    if (at != std::string::npos) {
      ++found;
      if (!f.written[at / kBlock]) ++foundInHoles;
    }
  }
  EXPECT_GT(found, 60);
  EXPECT_GT(foundInHoles, 10) << "matches that begin in a hole";
}

// Matches across the edge of a hole, with the cursor on either side of the edge:
// a hole, data from 4096 that begins with XY and ends with ab, a hole from 8192,
// and data again from 12288.
TEST(SparseSearch, MatchesAcrossTheEdgeOfAHole) {
  TempDir dir;
  const std::string path = dir.PathOf("edges.bin");
  MakeEmpty(path, 16384);
  if (!ReportsHoles(path)) GTEST_SKIP() << "this file system keeps no holes";
  test::WriteAt(path, 4096, "XY" + std::string(4092, 'q') + "ab");
  test::WriteAt(path, 12288, std::string(4096, 'q'));
  const std::string zeros2XY = std::string(2, '\0') + "XY", ab00 = "ab" + std::string(2, '\0');
  struct Case {
    std::string text;
    bool backward;
    int64_t start, found;
  } cases[] = {
      {zeros2XY, false, 4000, 4094}, {zeros2XY, false, 4093, 4094}, {zeros2XY, false, 4094, 16383},
      {zeros2XY, true, 4095, 4094},  {zeros2XY, true, 4096, 4094},  {zeros2XY, true, 9000, 4094},
      {zeros2XY, true, 4094, 0},     {ab00, false, 5000, 8190},     {ab00, false, 8189, 8190},
      {ab00, true, 8191, 8190},      {ab00, true, 8192, 8190},      {ab00, true, 12300, 8190},
      {ab00, true, 8190, 0},         {std::string(3, '\0'), false, 8191, 8192},
      {std::string(3, '\0'), true, 12288, 12285},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.backward ? "backward" : "forward") << " from " << c.start << " for "
                                    << c.text.size() << " bytes");
    DirectEditor editor(path);
    editor.PlaceAt(c.start);
    editor.ed.State.SearchText = c.text;
    if (c.backward) {
      SearchBackward(editor.ed);
    } else {
      SearchNext(editor.ed);
    }
    EXPECT_EQ(editor.Offset(), c.found);
  }
}

// Three small extents in 8 GiB: the searches read them, not the holes. Each
// block read shows the position once, so the count of those shows what was read.
class SearchOfASparseImage : public ::testing::Test {
 protected:
  TempDir dir;
  const int64_t size = int64_t{8} << 30;
  std::string path = dir.Sparse("image.img", size);
  const int64_t first = int64_t{1} << 30, last = size - 5000;
  void SetUp() override {
    if (!ReportsHoles(path)) GTEST_SKIP() << "this file system keeps no holes";
    test::WriteAt(path, first, "first");
    test::WriteAt(path, int64_t{4} << 30, "middle");
    test::WriteAt(path, last, "last!");
  }
};

TEST_F(SearchOfASparseImage, F7ReadsOnlyTheDataExtents) {
  WholeRun run("F7 l a s t ! Enter", "", path);
  EXPECT_EQ(run.Offset(), last);
  EXPECT_LE(run.term.PositionsSeen().size(), 4u);
}

TEST_F(SearchOfASparseImage, ShiftF8ReadsOnlyTheDataExtents) {
  WholeRun run("Ctrl-End F7 f i r s t Enter Shift-F8", "", path);
  EXPECT_EQ(run.Offset(), first);
  EXPECT_LE(run.term.PositionsSeen().size(), 4u);
}

TEST_F(SearchOfASparseImage, ATextOfZerosIsFoundInAHole) {
  DirectEditor editor(path);
  editor.PlaceAt(first - 100);
  editor.ed.State.SearchText = std::string(3, '\0');
  SearchNext(editor.ed);
  EXPECT_EQ(editor.Offset(), first - 99);
  editor.PlaceAt(int64_t{2} << 30);
  SearchBackward(editor.ed);
  EXPECT_EQ(editor.Offset(), (int64_t{2} << 30) - 1);
}

// A byte that stands for any byte is a zero in a hole too: a text whose fixed
// bytes are all zeros is found there, not first in the data after it.
TEST_F(SearchOfASparseImage, AMaskedTextOfZerosIsFoundInAHole) {
  DirectEditor editor(path);
  editor.PlaceAt(first - 100);
  editor.ed.State.SearchText = std::string("\0?\0\0", 4);
  editor.ed.State.SearchAnyByte = {false, true, false, false};
  SearchNext(editor.ed);
  EXPECT_EQ(editor.Offset(), first - 99);
  editor.PlaceAt(int64_t{2} << 30);
  SearchBackward(editor.ed);
  EXPECT_EQ(editor.Offset(), (int64_t{2} << 30) - 1);
}

// A block read that fails stops the program with the report a failed page read
// gives: the descriptor is made to name a directory, which cannot be read.
TEST(BlockSearch, AFailedReadStopsTheProgram) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(20000, {{3000, "zz"}}));
  ASSERT_EQ(::mkdir(dir.PathOf("d").c_str(), 0700), 0);
  struct Case {
    bool backward;
    int64_t start;
    const char* report;
  } cases[] = {
      {false, 5000, "Runtime error 021 at read of page 32."},
      {true, 19000, "Runtime error 021 at read of page 128."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backward ? "backward" : "forward");
    DirectEditor editor(path);
    editor.PlaceAt(c.start);
    editor.ed.State.SearchText = "zz";
    const int directory = ::open(dir.PathOf("d").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(::dup2(directory, editor.ed.File.Descriptor()), 0);
    ::close(directory);
    try {
      const TunedWalks tuned({1000, 0});
      if (c.backward) {
        SearchBackwardBy(editor.ed, SearchPath::kInPiecesOnceUnchanged);
      } else {
        SearchNext(editor.ed);
      }
      ADD_FAILURE() << "ended as if nothing had happened, on " << editor.Offset();
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.ExitCode, EISDIR);
      EXPECT_EQ(stop.Report, c.report);
    }
  }
}

// Another program rewrites page 0 on disk after it was loaded: the search must
// see the page as it is in memory, as the walk through the pages does, on
// either side of the page's end too.
TEST(BlockSearch, SearchesThePageInMemoryNotThePageOnDisk) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(20000, {{50, "mark"}, {126, "ma"}, {128, "rk"}}));
  struct Case {
    bool backward;
    int64_t start, found;
  } cases[] = {{false, 0, 50}, {false, 50, 126}, {true, 100, 50}, {true, 127, 126}};
  for (const int workers : {1, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (c.backward ? "backward" : "forward") << " from " << c.start << ", "
                                      << workers << " threads");
      DirectEditor editor(path);
      editor.PlaceAt(c.start);
      test::WriteAt(path, 50, "....mark");  // "mark" at 54 on disk only
      test::WriteAt(path, 126, "..");
      editor.ed.State.SearchText = "mark";
      const TunedWalks tuned({1000, workers});
      if (c.backward) {
        SearchBackwardBy(editor.ed, SearchPath::kInPiecesOnceUnchanged);
      } else {
        SearchForwardBy(editor.ed, SearchPath::kInPiecesOnceUnchanged);
      }
      EXPECT_EQ(editor.Offset(), c.found);
      test::WriteAt(path, 50, "mark....");
      test::WriteAt(path, 126, "ma");
    }
  }
}

// Several threads read pieces at once, in any order: a match or a read that
// fails beyond the match found first in the walk's direction changes nothing,
// and a read that fails before it stops the program with the report of the
// first failed read in that direction.
TEST(BlockSearch, WhatComesFirstInTheWalkDecidesWhateverTheThreads) {
  TempDir dir;
  const std::string path =
      dir.Write("f.bin", Dots(1 << 20, {{200000, "aa"}, {350000, "bb"}, {700000, "dd"}, {800000, "cc"},
                                        {210000, "ee"}, {300000, "ee"}, {750000, "ff"}, {790000, "ff"}}));
  using test::Call;
  using test::Fault;
  const Fault failing = Fault::Failing(Call::kPread, EIO).Always();
  // Pieces of 65536 starts from the byte after the cursor: forward their reads
  // begin at 0, 65536, 131072, 196608 (the piece of "aa"), 262144 ..., backward
  // at 978944, 913408, 847872, 782336 (the piece of "cc"), 716800 ... The read
  // of the match's piece is made slow, so that the other threads certainly read
  // the pieces beyond it meanwhile.
  const auto slowRead = [](int64_t at) { return Fault::Delaying(Call::kPread, 100).FromOffset(at).BelowOffset(at + 1); };
  struct Case {
    const char* name;
    bool backward;
    const char* text;
    std::vector<Fault> faults;
    int64_t found;       // or -1
    const char* report;  // when the program stops
  } cases[] = {
      {"forward, failing after the match", false, "aa", {failing.FromOffset(230000), slowRead(196608)}, 200000,
       nullptr},
      {"forward, failing before the match", false, "bb", {failing.FromOffset(260000).BelowOffset(270000)}, -1,
       "Runtime error 005 at read of page 2048."},
      {"backward, failing after the match", true, "cc", {failing.BelowOffset(780000), slowRead(782336)}, 800000,
       nullptr},
      {"backward, failing before the match", true, "dd", {failing.FromOffset(710000).BelowOffset(720000)}, -1,
       "Runtime error 005 at read of page 5600."},
      {"forward, a match further on found first", false, "ee", {slowRead(196608)}, 210000, nullptr},
      {"backward, a match further on found first", true, "ff", {slowRead(782336)}, 790000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectEditor editor(path);
    editor.PlaceAt(c.backward ? (1 << 20) - 1 : 0);
    editor.ed.State.SearchText = c.text;
    test::FaultPlan plan(c.faults);
    try {
      const TunedWalks tuned({65536, 4});
      if (c.backward) {
        SearchBackwardBy(editor.ed, SearchPath::kInPiecesOnceUnchanged);
      } else {
        SearchForwardBy(editor.ed, SearchPath::kInPiecesOnceUnchanged);
      }
      EXPECT_EQ(c.report, nullptr) << "ended as if nothing had happened, on " << editor.Offset();
      EXPECT_EQ(editor.Offset(), c.found);
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.Report, c.report ? c.report : "no stop");
    }
    // Every fault must have fired, or the case shows nothing.
    EXPECT_GE(plan.Hits(), static_cast<int>(c.faults.size()));
  }
}

// In ABAB... a text of AB ten times and AA has a candidate at every other start,
// so each piece runs out of work long before its end and goes on in the next
// round from where it was cut: a true match, put at each offset in turn, is
// found wherever the cuts fall.
TEST(BlockSearch, APieceCutShortGoesOnWhereItWasCut) {
  TempDir dir;
  std::string text;
  for (int k = 0; k < 10; ++k) text += "AB";
  text += "AA";
  std::string ab;
  while (ab.size() < 3000) ab += "AB";
  for (const int workers : {1, 3}) {
    for (int64_t at = 400; at < 900; ++at) {
      std::string file = ab;
      file.replace(static_cast<size_t>(at), text.size(), text);
      const std::string path = dir.Write("f.bin", file);
      for (const bool backward : {false, true}) {
        SCOPED_TRACE(testing::Message() << "match at " << at << ", " << workers << " threads"
                                        << (backward ? ", backward" : ", forward"));
        DirectEditor editor(path);
        editor.PlaceAt(backward ? 2999 : 0);
        editor.ed.State.SearchText = text;
        const TunedWalks tuned({256, workers});
        if (backward) {
          SearchBackwardBy(editor.ed, SearchPath::kInPiecesOnceUnchanged);
        } else {
          SearchForwardBy(editor.ed, SearchPath::kInPiecesOnceUnchanged);
        }
        const size_t expected = backward ? file.rfind(text, 2998) : file.find(text, 1);
        ASSERT_LE(static_cast<int64_t>(expected), at + 21) << "the fixture must put a match near `at`";
        ASSERT_EQ(editor.Offset(), static_cast<int64_t>(expected));
      }
    }
  }
}

// Notes the work done at each look for typed keys.
class WorkTakingTerminal : public test::ScriptTerminal {
 public:
  std::optional<PcKey> PollKey() override {
    looks.push_back(WorkDone());
    return ScriptTerminal::PollKey();
  }
  std::vector<int64_t> looks;
};

// Texts that match at nearly every byte, or at every other byte up to their
// last, or nowhere: between two looks at the keys (and before the first and
// after the last) the search does a bounded amount of work, whatever the text.
TEST(BlockSearch, LooksAtTheKeysAfterBoundedWorkWhateverTheText) {
  TempDir dir;
  const size_t size = size_t{40} << 20;
  std::string zeros(size, '\0');
  zeros.front() = zeros.back() = '\x01';
  std::string ab;
  while (ab.size() < size) ab += "AB";
  const std::string zerosPath = dir.Write("zeros.bin", zeros);
  const std::string abPath = dir.Write("ab.bin", ab);
  std::string nearly;  // AB ten times and AA: both bytes of the filter match at every other start
  for (int k = 0; k < 10; ++k) nearly += "AB";
  nearly += "AA";
  const std::string z = std::string(1, '\0');
  struct Case {
    const char* name;
    const std::string& path;
    bool backward;
    std::string text;
    std::vector<bool> any;
    int64_t found;
  } cases[] = {
      {"00 backward from the end of zeros", zerosPath, true, z, {}, static_cast<int64_t>(size) - 2},
      {"00 forward through zeros", zerosPath, false, z, {}, 1},
      {"01 00 00 00 backward through zeros", zerosPath, true, "\x01" + z + z + z, {}, 0},
      {"00 ?? 00 01 forward through zeros", zerosPath, false, z + "?" + z + "\x01", {false, true, false, false},
       static_cast<int64_t>(size) - 4},
      {"AB x 10 and AA forward", abPath, false, nearly, {}, static_cast<int64_t>(size) - 1},
      {"AB x 10 and AA backward", abPath, true, nearly, {}, 0},
      {"AB x 10 and ?A backward", abPath, true, nearly, std::vector<bool>(20, false), 0},
  };
  cases[6].any.insert(cases[6].any.end(), {true, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkTakingTerminal term;
    Console con{term};
    Quorlin q{con};
    Editor& ed = q.Ed;
    OpenEditFile(ed, c.path);
    GoToPage(ed, c.backward ? ed.State.LastPage : 0);
    ed.State.CursorOffset = static_cast<int16_t>(c.backward ? ed.State.PageLength - 1 : 0);
    ed.State.SearchText = c.text;
    ed.State.SearchAnyByte = c.any;
    const int64_t before = WorkDone();
    if (c.backward) {
      SearchBackward(ed);
    } else {
      SearchNext(ed);
    }
    EXPECT_EQ(ed.State.CurrentPage * 128 + ed.State.CursorOffset, c.found);
    std::vector<int64_t> marks = term.looks;
    marks.insert(marks.begin(), before);
    marks.push_back(WorkDone());
    for (size_t k = 1; k < marks.size(); ++k) {
      ASSERT_LE(marks[k] - marks[k - 1], static_cast<int64_t>(kMostWorkBetweenLooks)) << "before look " << k;
    }
  }
}

// A worker's buffer larger than those kept between walks (a piece of 4 MiB and
// the text's length, which only a test asks for) is mapped for the search and
// given back after it; it stands out of what else the process holds. With more
// threads the helpers' buffers are there only if they took a piece, so only the
// caller's own is certain.
TEST(BlockSearch, TheBlockGoesBackToTheSystemWhenTheSearchEnds) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", Dots(8 << 20, {}));
  constexpr size_t kPiece = size_t{4} << 20;
  for (const int workers : {1, 4}) {
    for (const bool backward : {false, true}) {
      SCOPED_TRACE(testing::Message() << (backward ? "backward, " : "forward, ") << workers << " threads");
      test::MeasuringTerminal term;
      Console con{term};
      Quorlin q{con};
      Editor& ed = q.Ed;
      OpenEditFile(ed, path);
      GoToPage(ed, backward ? ed.State.LastPage : 0);
      ed.State.SearchText = "absent";
      const TunedWalks tuned({kPiece, workers});
      if (backward) {
        SearchBackwardBy(ed, SearchPath::kInPiecesOnceUnchanged);
      } else {
        SearchForwardBy(ed, SearchPath::kInPiecesOnceUnchanged);
      }
      const int64_t after = test::ResidentBytes();
      EXPECT_GT(term.during, 0);
      EXPECT_LT(after, term.during - static_cast<int64_t>(kPiece / 2)) << "the buffer is still held";
    }
  }
}

}  // namespace
}  // namespace quor
