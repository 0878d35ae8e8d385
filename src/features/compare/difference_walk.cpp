// SPDX-License-Identifier: MIT
#include "features/compare/difference_walk.h"

#include <algorithm>

#include "core/stop.h"
#include "features/compare/byte_runs.h"
#include "filewalk/walk_progress.h"
#include "filewalk/walk_tuning.h"

namespace quor {
namespace {

static_assert(2 * ReadRoom(kComparePieceBytes) <= kKeptBufferBytes);

using Kind = PieceOutcome::Kind;

// A backward run grows to this much at most: a longer one saves no call worth having.
constexpr int64_t kLongestBackwardRun = int64_t{256} << 20;

WalkEnd Found(int64_t offset) { return {WalkEnd::Kind::kFound, offset}; }
WalkEnd None() { return {WalkEnd::Kind::kNone}; }

size_t RoundedUp(size_t bytes) { return (bytes + kReadAlignment - 1) / kReadAlignment * kReadAlignment; }

}  // namespace

DifferenceWalk::DifferenceWalk(Editor& ed, const OtherFile& other)
    : ed_(ed),
      piece_(TunedPieceBytes(kComparePieceBytes)),
      otherAt_(RoundedUp(ReadRoom(piece_))),
      fileSize_(ed.State.FileSize),
      common_(std::min(ed.State.FileSize, other.Size())),
      file_(ed),
      other_(other.File().Descriptor(), other.Size()),
      data_(ed.File.Descriptor(), other.File().Descriptor(), ed.State.LoadedPage * PAGE_SIZE,
            ed.State.LoadedPage * PAGE_SIZE + ed.State.PageLength) {}

// Both files' bytes of the piece, compared. A file found shorter than it was
// ends the comparison where it now ends; the edited file's bytes past the
// other's end differ.
PieceOutcome DifferenceWalk::Look(const WalkPiece& piece, uint8_t* buffer, bool forward, bool differ) const {
  const auto count = static_cast<size_t>(piece.End - piece.Begin);
  const FileRead mine = file_.Read(piece.Begin, count, buffer);
  if (mine.Error != 0) return PieceOutcome{Kind::kFailed, mine.ErrorAt, mine.Error, 0};
  const FileRead theirs = other_.Read(piece.Begin, count, buffer + otherAt_);
  if (theirs.Error != 0) return PieceOutcome{Kind::kFailed, theirs.ErrorAt, theirs.Error, 1};
  CountWork(static_cast<int64_t>(mine.Size + theirs.Size));
  const size_t both = std::min(mine.Size, theirs.Size);
  const bool otherEnded = theirs.Size < mine.Size;
  const auto at = [&](size_t k) { return PieceOutcome{Kind::kFound, piece.Begin + static_cast<int64_t>(k)}; };
  if (forward) {
    const size_t hit =
        differ ? FirstDifference(mine.Data, theirs.Data, both) : FirstAgreement(mine.Data, theirs.Data, both);
    if (hit < both) return at(hit);
    if (otherEnded && differ) return at(both);
    return mine.Size < count || otherEnded ? PieceOutcome{Kind::kEnd} : PieceOutcome{};
  }
  if (otherEnded && differ) return at(mine.Size - 1);
  const size_t hit =
      differ ? LastDifference(mine.Data, theirs.Data, both) : LastAgreement(mine.Data, theirs.Data, both);
  return hit < both ? at(hit) : PieceOutcome{};
}

WalkEnd DifferenceWalk::FindInPieces(WalkDirection direction, int64_t from, bool differ) {
  const bool forward = direction == WalkDirection::kForward;
  WalkSetup setup;
  setup.Direction = direction;
  setup.From = from;
  setup.Bound = forward ? common_ : 0;
  setup.PieceStarts = piece_;
  setup.BufferBytes = otherAt_ + ReadRoom(piece_);
  setup.Files = {file_.Descriptor(), other_.Descriptor()};
  setup.Look = [this, forward, differ](const WalkPiece& piece, uint8_t* buffer) {
    return Look(piece, buffer, forward, differ);
  };
  // A byte that agrees may lie in a hole of both, so the walk for one reads
  // everything (and finds it at the hole's first or last byte); the walk for
  // a difference reads only where either file has data.
  // Backward a run is as long as the pieces started between two looks at the
  // keys, twice as long as the last while each ends where the last began (data
  // throughout): each costs a look for the data below it.
  const auto shortest = static_cast<int64_t>(piece_) * kMostPiecesPerRound;
  int64_t span = shortest;
  setup.NextRun = [&](int64_t position) -> std::optional<StartRun> {
    if (forward) {
      if (position >= common_) return std::nullopt;
      if (!differ) return StartRun{position, common_};
      return data_.From(position, common_);
    }
    if (position <= 0) return std::nullopt;
    const int64_t end = differ ? data_.LastDataEnd(position).value_or(0) : position;
    if (end <= 0) return std::nullopt;
    span = end == position ? std::min(2 * span, kLongestBackwardRun) : shortest;
    return StartRun{std::max<int64_t>(0, end - span), end};
  };
  const WalkOutcome outcome = WalkInPieces(ed_, setup);
  switch (outcome.What) {
    case WalkOutcome::Kind::kFound: return Found(outcome.At);
    case WalkOutcome::Kind::kStopped: return {WalkEnd::Kind::kStopped, outcome.At};
    case WalkOutcome::Kind::kFailed:
      // A read that fails is not the end of the file: "No more differences" would be a lie.
      RuntimeErrorStop(outcome.Error,
                       PagePlace("read", outcome.At / PAGE_SIZE) + (outcome.File == 1 ? " of the compared file" : ""));
    case WalkOutcome::Kind::kNone: break;
  }
  return None();
}

WalkEnd DifferenceWalk::Forward(int64_t from, bool differ) {
  if (from >= fileSize_) return None();
  if (from < common_) {
    const WalkEnd end = FindInPieces(WalkDirection::kForward, from, differ);
    if (end.What != WalkEnd::Kind::kNone) return end;
  }
  // The edited file's bytes past the other's end all differ.
  return differ && common_ < fileSize_ ? Found(std::max(from, common_)) : None();
}

WalkEnd DifferenceWalk::Backward(int64_t below, bool differ) {
  below = std::min(below, fileSize_);
  if (below > common_) {
    if (differ) return Found(below - 1);
    below = common_;
  }
  return FindInPieces(WalkDirection::kBackward, below, differ);
}

WalkEnd NextRunStart(DifferenceWalk& walk, bool insideARun, int64_t cursor) {
  int64_t from = cursor + 1;
  // Inside a run, the next one begins only after a byte that agrees.
  if (insideARun) {
    const WalkEnd agreeing = walk.Forward(from, false);
    if (agreeing.What != WalkEnd::Kind::kFound) return agreeing;
    from = agreeing.Offset + 1;
  }
  return walk.Forward(from, true);
}

WalkEnd PreviousRunStart(DifferenceWalk& walk, int64_t cursor) {
  const WalkEnd last = walk.Backward(cursor, true);
  if (last.What != WalkEnd::Kind::kFound) return last;
  // Its run begins after the nearest byte below it that agrees, or at 0.
  const WalkEnd agreeing = walk.Backward(last.Offset, false);
  if (agreeing.What == WalkEnd::Kind::kStopped) return agreeing;
  return Found(agreeing.What == WalkEnd::Kind::kFound ? agreeing.Offset + 1 : 0);
}

}  // namespace quor
