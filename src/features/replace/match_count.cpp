// SPDX-License-Identifier: MIT
#include "features/replace/match_count.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "core/stop.h"
#include "features/replace/replace_texts.h"
#include "filewalk/data_extents.h"
#include "filewalk/file_bytes.h"
#include "filewalk/piece_walk.h"
#include "filewalk/walk_progress.h"
#include "filewalk/walk_tuning.h"
#include "matcher/matcher.h"

namespace quor {
namespace {

// Matches closer than this share a stretch: reading the bytes between them
// costs less than another read.
constexpr int64_t kStretchGap = 4096;

// What one piece holds, counted from its own first start.
struct Tally {
  int64_t End = 0;  // the piece's starts end here
  int64_t Count = 0;
  int64_t First = 0, Last = 0;  // the first and the last match counted
  std::vector<int64_t> Listed;
};

class Counter {
 public:
  Counter(Editor& ed, const SearchPattern& pattern, size_t mostListed, size_t blockBytes)
      : matcher_(pattern),
        bytes_(ed),
        n_(static_cast<int64_t>(pattern.Length())),
        extents_(ed.File.Descriptor(), n_ - 1, !pattern.ZerosCanMatch()),
        mostListed_(mostListed) {
    setup_.PieceStarts = blockBytes;
    setup_.BufferBytes = ReadRoom(blockBytes + static_cast<size_t>(n_ - 1));
    setup_.Files = {ed.File.Descriptor()};
    setup_.Look = [this](const WalkPiece& piece, uint8_t* buffer) { return Look(piece, buffer); };
  }
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

  MatchCount Run(Editor& ed, int64_t from) {
    const int64_t startLimit = bytes_.Size() - (n_ - 1);
    setup_.From = from;
    setup_.Bound = std::max(startLimit, from);
    setup_.NextRun = [this, startLimit](int64_t at) { return extents_.From(at, startLimit); };
    const WalkOutcome outcome = WalkInPieces(ed, setup_);
    if (outcome.What == WalkOutcome::Kind::kFailed) RuntimeErrorStop(outcome.Error, PagePlace("read", outcome.At / PAGE_SIZE));
    MatchCount count;
    if (outcome.What == WalkOutcome::Kind::kStopped) {
      count.Stopped = true;
      count.StoppedAt = outcome.At;
      // Pieces beyond it may be done, but not those between.
      tallies_.erase(tallies_.lower_bound(outcome.At), tallies_.end());
    }
    Join(count);
    return count;
  }

 private:
  PieceOutcome Look(const WalkPiece& piece, uint8_t* buffer) {
    const auto starts = static_cast<size_t>(piece.End - piece.Begin);
    const FileRead got = bytes_.Read(piece.Begin, starts + static_cast<size_t>(n_ - 1), buffer);
    if (got.Error != 0) return PieceOutcome{PieceOutcome::Kind::kFailed, got.ErrorAt, got.Error};
    CountWork(static_cast<int64_t>(got.Size));
    Tally tally = CountIn(got, piece.Begin, 0, std::min(starts, Present(got)));
    if (tally.Count > 0) {
      tally.End = piece.End;
      const std::lock_guard<std::mutex> hold(lock_);
      tallies_.emplace(piece.Begin, std::move(tally));
    }
    return PieceOutcome{};
  }

  // The starts whose whole text the bytes read hold.
  size_t Present(const FileRead& got) const {
    return got.Size + 1 > static_cast<size_t>(n_) ? got.Size + 1 - static_cast<size_t>(n_) : 0;
  }

  // The matches from start `at` of the bytes read (which begin at offset begin) on.
  Tally CountIn(const FileRead& got, int64_t begin, size_t at, size_t starts) const {
    Tally tally;
    for (std::optional<size_t> found; (found = FirstFrom(matcher_, got.Data, at, starts));) {
      const int64_t match = begin + static_cast<int64_t>(*found);
      if (tally.Count == 0) tally.First = match;
      tally.Last = match;
      ++tally.Count;
      if (tally.Listed.size() < mostListed_) tally.Listed.push_back(match);
      at = *found + static_cast<size_t>(n_);
    }
    return tally;
  }

  // A piece's matches again from `from`, where the last match before it ends.
  Tally Recount(int64_t begin, const Tally& was, int64_t from) const {
    const auto starts = static_cast<size_t>(was.End - begin);
    const WorkerBuffers buffer(1, ReadRoom(starts + static_cast<size_t>(n_ - 1)));
    const FileRead got = bytes_.Read(begin, starts + static_cast<size_t>(n_ - 1), buffer.For(0));
    if (got.Error != 0) RuntimeErrorStop(got.Error, PagePlace("read", got.ErrorAt / PAGE_SIZE));
    Tally tally = CountIn(got, begin, static_cast<size_t>(from - begin), std::min(starts, Present(got)));
    tally.End = was.End;
    return tally;
  }

  void Join(MatchCount& count) {
    int64_t next = 0;  // no match may begin before it
    for (auto& [begin, piece] : tallies_) {
      Tally tally = std::move(piece);
      if (tally.First < next) {
        if (next >= tally.End) continue;
        tally = Recount(begin, tally, next);
        if (tally.Count == 0) continue;
      }
      count.Count += tally.Count;
      for (const int64_t at : tally.Listed) {
        if (count.Listed.size() < mostListed_) count.Listed.push_back(at);
      }
      const int64_t end = tally.Last + n_;
      if (!count.Stretches.empty() && tally.First - count.Stretches.back().Offset - count.Stretches.back().Length < kStretchGap) {
        count.Stretches.back().Length = end - count.Stretches.back().Offset;
      } else {
        count.Stretches.push_back({tally.First, end - tally.First});
      }
      next = end;
    }
    tallies_.clear();
  }

  Matcher matcher_;
  FileBytes bytes_;
  const int64_t n_;
  DataExtents extents_;
  const size_t mostListed_;
  WalkSetup setup_;
  std::mutex lock_;
  // The pieces that hold a match, by their first start.
  std::map<int64_t, Tally> tallies_;
};

}  // namespace

MatchCount CountMatches(Editor& ed, const SearchPattern& pattern, int64_t from, size_t mostListed) {
  if (pattern.Length() == 0 || from >= ed.State.FileSize) return {};
  Counter counter(ed, pattern, mostListed, SearchBlockBytes());
  return counter.Run(ed, from);
}

}  // namespace quor
