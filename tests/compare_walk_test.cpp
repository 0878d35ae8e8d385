// SPDX-License-Identifier: MIT
// Ctrl-N and Ctrl-R against the runs of differing bytes counted one by one: on
// files of every relative length, with edits on the page and any answer to the
// save question, on sparse files whose holes meet data anywhere, with pieces of
// every size on one thread or several; and what a user never sees apart: the
// holes are not read, ESC stops a long walk, a failed read stops the program,
// the buffers are given back.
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

#include "compare_support.h"
#include "core/stop.h"
#include "features/compare/difference_keys.h"
#include "filewalk/walk_tuning.h"
#include "pagefile/save_offer.h"
#include "support/fault_injection.h"
#include "support/resident_memory.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using compare_test::ComparedEditor;
using test::MeasuringTerminal;
using compare_test::Runs;
using test::TempDir;

struct Trial {
  std::string file, other;
  int64_t start = 0;
  std::vector<std::pair<int, char>> changes;  // on the start page, before the key
  std::string answer;                         // to the save question, if one comes
  bool forward = true;
  size_t piece = kComparePieceBytes;
  int workers = 1;
};

std::ostream& operator<<(std::ostream& out, const Trial& t) {
  return out << (t.forward ? "Ctrl-N" : "Ctrl-R") << " from " << t.start << ", file " << t.file.size()
             << " bytes, other " << t.other.size() << ", pieces of " << t.piece << " on " << t.workers
             << " threads, " << t.changes.size()
             << " changes, answer " << t.answer;
}

Trial RandomTrial(std::mt19937& rng) {
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  const std::string alphabet = pick(0, 1) == 0 ? "ab" : "abcd";
  auto letter = [&] { return alphabet[static_cast<size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))]; };
  Trial t;
  const int size = pick(0, 4) == 0 ? pick(1, 20) : pick(100, 1200);
  for (int k = 0; k < size; ++k) t.file += letter();
  t.other = t.file;
  // Runs of other bytes, some as long as a page or more, some of one byte.
  for (int runs = pick(0, 6); runs > 0; --runs) {
    const int from = pick(0, size - 1);
    const int length = pick(0, 2) == 0 ? 1 : pick(1, 300);
    for (int k = from; k < std::min(size, from + length); ++k) {
      t.other[static_cast<size_t>(k)] = pick(0, 3) == 0 ? letter() : 'x';
    }
  }
  switch (pick(0, 4)) {
    case 0: t.other.resize(static_cast<size_t>(pick(0, size - 1))); break;  // the other file is shorter
    case 1: t.other += std::string(static_cast<size_t>(pick(1, 200)), 'x'); break;  // or longer
    case 2: t.other.clear(); break;
    default: break;
  }
  t.start = pick(0, size - 1);
  const int64_t pageStart = t.start / 128 * 128;
  const int pageLength = static_cast<int>(std::min<int64_t>(128, size - pageStart));
  for (int k = pick(0, 3); k > 0; --k) {
    const int at = pick(0, pageLength - 1);
    const auto offset = static_cast<size_t>(pageStart + at);
    // An edit may make a byte agree with the other file, or differ from it.
    const char value = pick(0, 1) == 0 && offset < t.other.size() ? t.other[offset] : letter();
    t.changes.emplace_back(at, value);
  }
  const char* answers[] = {"Y", "N", "Esc"};
  t.answer = answers[pick(0, 2)];
  t.forward = pick(0, 1) == 0;
  const size_t pieces[] = {8, 64, 100, 128, 4096, kComparePieceBytes};
  t.piece = pieces[pick(0, 5)];
  t.workers = pick(0, 1) == 0 ? 1 : 4;
  return t;
}

// Runs the trial's key on an editor placed at its start and checks where the
// cursor ends, which page is in memory, what the file holds and which keys were used.
void ExpectAsCounted(const TempDir& dir, const Trial& t) {
  const std::string path = dir.Write("file.bin", t.file);
  const std::string other = dir.Write("other.bin", t.other);
  ComparedEditor<> run(path, other, t.answer);
  run.PlaceAt(t.start);
  auto& s = run.ed.State;
  for (const auto& [at, value] : t.changes) s.PageBuffer[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
  const int64_t pageStart = t.start / 128 * 128;
  Runs runs{t.file, t.other};
  for (const auto& [at, value] : t.changes) runs.file[static_cast<size_t>(pageStart + at)] = value;
  const std::string edited = runs.file;
  const bool changed = PageChanged(s);

  const TunedWalks tuned({t.piece, t.workers});
  if (t.forward) {
    NextDifference(run.ed, run.other());
  } else {
    PreviousDifference(run.ed, run.other());
  }

  const std::optional<int64_t> target = t.forward ? runs.Next(t.start) : runs.Previous(t.start);
  const bool asked = target && *target / 128 != t.start / 128 && changed;
  const bool stays = !target || (asked && t.answer == "Esc");
  const int64_t end = stays ? t.start : *target;
  EXPECT_EQ(run.Offset(), end);
  EXPECT_EQ(s.LoadedPage, end / 128);
  EXPECT_EQ(run.NoteLabel() == kNoMoreDifferences, !target);
  EXPECT_EQ(run.term.KeysLeft(), asked ? 0u : 1u) << "the save question was " << (asked ? "not " : "") << "expected";
  EXPECT_EQ(test::ReadAll(path), asked && t.answer == "Y" ? edited : t.file);
  const auto shown = std::string(s.PageBuffer.begin(), s.PageBuffer.begin() + s.PageLength);
  const std::string& expectedPage = stays || t.answer == "Y" || !asked ? edited : t.file;
  EXPECT_EQ(shown, expectedPage.substr(static_cast<size_t>(s.LoadedPage * 128), 128));
}

TEST(DifferenceWalk, LandsWhereTheRunsBeginAsCountedByteByByte) {
  TempDir dir;
  std::mt19937 rng(2022);
  for (int trial = 0; trial < 1500; ++trial) {
    const Trial t = RandomTrial(rng);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << t);
    ExpectAsCounted(dir, t);
    if (HasFailure()) break;
  }
}

// Whether the file system keeps a hole where nothing was written.
bool ReportsHoles(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
  ::close(fd);
  return hole == 0;
}

constexpr int64_t kFsBlock = 4096;

// Writes the bytes of the blocks marked as data, leaving the rest a hole.
void WriteSparse(const std::string& path, const std::string& bytes, const std::vector<bool>& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) throw std::runtime_error("cannot make " + path);
  ::close(fd);
  for (size_t b = 0; b < data.size(); ++b) {
    if (!data[b]) continue;
    const size_t from = b * kFsBlock;
    const size_t length = std::min<size_t>(kFsBlock, bytes.size() - from);
    test::WriteAt(path, static_cast<int64_t>(from), bytes.substr(from, length));
  }
}

// Two sparse files whose holes and data meet at every kind of edge: a hole
// against a hole, against data, against written zeros.
TEST(DifferenceWalk, SparseFilesCompareAsTheyRead) {
  TempDir dir;
  if (!ReportsHoles(dir.Sparse("probe.bin", 1 << 20))) GTEST_SKIP() << "this file system keeps no holes";
  std::mt19937 rng(7);
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  for (int trial = 0; trial < 150; ++trial) {
    const int blocks = pick(1, 12);
    const auto size = static_cast<size_t>((blocks - 1) * kFsBlock + pick(1, static_cast<int>(kFsBlock)));
    const auto otherSize = pick(0, 3) == 0 ? static_cast<size_t>(pick(0, static_cast<int>(size) + 9000)) : size;
    std::string file(size, '\0'), other(otherSize, '\0');
    std::vector<bool> fileData(static_cast<size_t>(blocks)), otherData((otherSize + kFsBlock - 1) / kFsBlock);
    for (size_t b = 0; b < fileData.size(); ++b) {
      fileData[b] = pick(0, 2) == 0;
      if (!fileData[b]) continue;
      for (size_t k = b * kFsBlock; k < std::min(size, (b + 1) * kFsBlock); ++k) file[k] = pick(0, 1) == 0 ? 'a' : '\0';
    }
    for (size_t b = 0; b < otherData.size(); ++b) {
      otherData[b] = pick(0, 2) != 0;
      if (!otherData[b]) continue;
      // A copy of the file's block (zeros where it has a hole), with a few bytes changed or none.
      for (size_t k = b * kFsBlock; k < std::min(otherSize, (b + 1) * kFsBlock); ++k) {
        other[k] = k < size ? file[k] : 'o';
      }
      // Mostly where the block meets the next, hole or not.
      for (int flips = pick(0, 2); flips > 0; --flips) {
        const int within[] = {0, 1, static_cast<int>(kFsBlock) - 1, pick(0, static_cast<int>(kFsBlock) - 1)};
        const size_t at = b * kFsBlock + static_cast<size_t>(within[pick(0, 3)]);
        if (at < otherSize) other[at] = pick(0, 1) == 0 ? 'z' : '\0';
      }
    }
    const std::string path = dir.PathOf("file.img"), otherPath = dir.PathOf("other.img");
    WriteSparse(path, file, fileData);
    WriteSparse(otherPath, other, otherData);
    ASSERT_EQ(test::ReadAll(otherPath), other);
    const Runs runs{file, other};
    const size_t sizes[] = {4096, 8192, 1000, kComparePieceBytes};
    const size_t piece = sizes[pick(0, 3)];
    for (int start = 0; start < 6; ++start) {
      // The first and last bytes, the edges of the file system's blocks and anywhere.
      const int64_t edges[] = {0, static_cast<int64_t>(size) - 1, pick(0, blocks - 1) * kFsBlock,
                               pick(1, blocks) * kFsBlock - 1, pick(0, static_cast<int>(size) - 1),
                               pick(0, static_cast<int>(size) - 1)};
      const int64_t from = std::clamp<int64_t>(edges[start], 0, static_cast<int64_t>(size) - 1);
      // Now and then a byte typed on the page, which may lie in a hole of both:
      // the walk must read the page in memory wherever it is.
      Runs typed = runs;
      std::vector<std::pair<int64_t, char>> edits;
      if (pick(0, 2) == 0) {
        const int64_t at = std::min<int64_t>(from / 128 * 128 + pick(0, 127), static_cast<int64_t>(size) - 1);
        edits.emplace_back(at, pick(0, 1) == 0 ? 'e' : '\0');
        typed.file[static_cast<size_t>(at)] = edits.back().second;
      }
      for (const bool forward : {true, false}) {
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << (forward ? "Ctrl-N" : "Ctrl-R") << " from "
                                        << from << ", sizes " << size << " and " << otherSize << ", pieces of " << piece
                                        << ", " << edits.size() << " typed");
        // N at the save question, should one come: the target was chosen with the typed byte.
        ComparedEditor<> run(path, otherPath, "n");
        run.PlaceAt(from);
        for (const auto& [at, value] : edits) {
          run.ed.State.PageBuffer[static_cast<size_t>(at % 128)] = static_cast<uint8_t>(value);
        }
        const TunedWalks tuned({piece, 4});
        if (forward) {
          NextDifference(run.ed, run.other());
        } else {
          PreviousDifference(run.ed, run.other());
        }
        EXPECT_EQ(run.Offset(), (forward ? typed.Next(from) : typed.Previous(from)).value_or(from));
      }
    }
    if (HasFailure()) break;
  }
}

// Counts the walk's looks for typed keys, one after each round of pieces.
class CountingTerminal : public test::ScriptTerminal {
 public:
  using ScriptTerminal::ScriptTerminal;
  std::optional<PcKey> PollKey() override {
    ++polls;
    return ScriptTerminal::PollKey();
  }
  int polls = 0;
};

// Two 8 GiB images with a few small extents each, one of them differing in the
// last: the walk reads the extents, not the gigabytes of holes between them.
TEST(DifferenceWalk, ReadsOnlyWhereEitherFileHasData) {
  TempDir dir;
  const int64_t size = int64_t{8} << 30;
  const std::string path = dir.Sparse("a.img", size), other = dir.Sparse("b.img", size);
  if (!ReportsHoles(path)) GTEST_SKIP() << "this file system keeps no holes";
  const int64_t last = size - 5000;
  for (const std::string& image : {path, other}) {
    test::WriteAt(image, int64_t{1} << 30, "same in both");
    test::WriteAt(image, last, "last!");
  }
  test::WriteAt(path, int64_t{3} << 30, "only in the first");
  test::WriteAt(other, int64_t{5} << 30, "only in the second");
  test::WriteAt(other, last + 4, "?");
  const struct {
    int64_t from;
    bool forward;
    int64_t to;
  } cases[] = {
      {0, true, int64_t{3} << 30},
      {int64_t{3} << 30, true, int64_t{5} << 30},
      {int64_t{5} << 30, true, last + 4},
      {size - 1, false, last + 4},
      {last + 4, false, int64_t{5} << 30},
      {int64_t{3} << 30, false, int64_t{3} << 30},  // no run begins below the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.forward ? "Ctrl-N" : "Ctrl-R") << " from " << c.from);
    ComparedEditor<CountingTerminal> run(path, other);
    run.PlaceAt(c.from);
    if (c.forward) {
      NextDifference(run.ed, run.other());
    } else {
      PreviousDifference(run.ed, run.other());
    }
    EXPECT_EQ(run.Offset(), c.to);
    EXPECT_LE(run.term.polls, 8) << "rounds of pieces read";
  }
}

// ESC typed while a long walk runs stops it on the last byte it has looked at
// (the walk looks at the keys first after one piece); the next key goes on
// from there.
TEST(DifferenceWalk, EscStopsALongWalkWhereItHasCome) {
  TempDir dir;
  constexpr int64_t kSize = 3 << 20;
  constexpr auto kPiece = static_cast<int64_t>(kComparePieceBytes);
  const std::string bytes = test::CountingBytes(kSize);
  const std::string path = dir.Write("a.bin", bytes);
  const struct {
    bool forward;
    int64_t from, differs, stoppedOn;
  } cases[] = {
      {true, 0, kSize - 10, kPiece},  // the piece from byte 1 looked at
      {false, kSize - 1, 10, kSize - 1 - kPiece},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forward ? "Ctrl-N" : "Ctrl-R");
    std::string changed = bytes;
    changed[static_cast<size_t>(c.differs)] = 'X';
    ComparedEditor<> run(path, dir.Write("b.bin", changed));
    run.PlaceAt(c.from);
    run.term.TypeAhead("Esc");
    const auto key = c.forward ? NextDifference : PreviousDifference;
    key(run.ed, run.other());
    EXPECT_EQ(run.Offset(), c.stoppedOn);
    EXPECT_TRUE(run.NoteLabel().empty());
    key(run.ed, run.other());
    EXPECT_EQ(run.Offset(), c.differs);
  }
}

// A read that fails stops the program with the report a failed page read gives
// (the page where the read began), naming the compared file when it is that
// one's. The reads that fail are the walk's, below the page in memory.
TEST(DifferenceWalk, AFailedReadStopsTheProgram) {
  TempDir dir;
  const std::string path = dir.Write("a.bin", std::string(20000, 'a'));
  const std::string other = dir.Write("b.bin", std::string(20000, 'a'));
  const struct {
    bool otherFails;
    bool forward;
    const char* report;
  } cases[] = {
      {false, true, "Runtime error 005 at read of page 32."},
      {true, true, "Runtime error 005 at read of page 32 of the compared file."},
      {true, false, "Runtime error 005 at read of page 0 of the compared file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    ComparedEditor<> run(path, other);
    run.PlaceAt(5000);
    test::FaultPlan plan(
        {test::Fault::Failing(test::Call::kPread, EIO).At(c.otherFails ? other : path).BelowOffset(39 * 128).Always()});
    try {
      if (c.forward) {
        NextDifference(run.ed, run.other());
      } else {
        PreviousDifference(run.ed, run.other());
      }
      ADD_FAILURE() << "ended as if nothing had happened, on " << run.Offset();
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.ExitCode, EIO);
      EXPECT_EQ(stop.Report, c.report);
    }
    EXPECT_GE(plan.Hits(), 1);
  }
}

// A worker's buffers larger than those kept between walks (a piece of 4 MiB of
// each file, which only a test asks for) are mapped for the walk and given back
// after it; they stand out of what else the process holds. With more threads
// the helpers' buffers are there only if they took a piece, so only the
// caller's own is certain.
TEST(DifferenceWalk, TheBuffersGoBackToTheSystemWhenTheWalkEnds) {
  TempDir dir;
  const std::string path = dir.Write("a.bin", std::string(16 << 20, 'a'));
  const std::string other = dir.Write("b.bin", std::string(16 << 20, 'a'));
  constexpr size_t kPiece = size_t{4} << 20;
  for (const int workers : {1, 4}) {
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(testing::Message() << (forward ? "Ctrl-N, " : "Ctrl-R, ") << workers << " threads");
      ComparedEditor<MeasuringTerminal> run(path, other);
      run.PlaceAt(forward ? 0 : (16 << 20) - 1);
      const TunedWalks tuned({kPiece, workers});
      if (forward) {
        NextDifference(run.ed, run.other());
      } else {
        PreviousDifference(run.ed, run.other());
      }
      EXPECT_EQ(run.NoteLabel(), kNoMoreDifferences);
      const int64_t after = test::ResidentBytes();
      EXPECT_GT(run.term.during, 0);
      EXPECT_LT(after, run.term.during - static_cast<int64_t>(kPiece)) << "the buffers are still held";
    }
  }
}

}  // namespace
}  // namespace quor
