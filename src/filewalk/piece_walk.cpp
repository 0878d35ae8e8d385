// SPDX-License-Identifier: MIT
#include "filewalk/piece_walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "filewalk/file_bytes.h"
#include "filewalk/walk_progress.h"
#include "filewalk/worker_pool.h"

namespace quor {
namespace {

using Kind = PieceOutcome::Kind;

// A round that takes this long (a slow or cold device) makes the next one half
// as large, so that ESC is taken soon whatever the device; what the walk finds
// does not depend on how large its rounds are.
constexpr std::chrono::milliseconds kSlowRound{25};

// The runs cut into pieces, in the walk's direction.
class PieceSource {
 public:
  explicit PieceSource(const WalkSetup& setup)
      : setup_(setup), forward_(setup.Direction == WalkDirection::kForward), next_(setup.From) {}

  std::optional<WalkPiece> Next() {
    const auto most = static_cast<int64_t>(setup_.PieceStarts);
    if (forward_) {
      if (next_ >= run_.End && !Fetch()) return std::nullopt;
      next_ = std::max(next_, run_.Begin);
      const WalkPiece piece{next_, std::min(run_.End, next_ + most)};
      next_ = piece.End;
      return piece;
    }
    if (next_ <= run_.Begin && !Fetch()) return std::nullopt;
    next_ = std::min(next_, run_.End);
    const WalkPiece piece{std::max(run_.Begin, next_ - most), next_};
    next_ = piece.Begin;
    return piece;
  }

 private:
  bool Fetch() {
    const std::optional<StartRun> run = setup_.NextRun(next_);
    if (!run) return false;
    run_ = *run;
    return true;
  }

  const WalkSetup& setup_;
  const bool forward_;
  int64_t next_;
  StartRun run_{next_, next_};  // empty until the first is fetched
};

struct Slot {
  WalkPiece Piece;
  bool Known = false;
  PieceOutcome Outcome;
};

bool Decides(const Slot& slot) {
  return slot.Known && slot.Outcome.What != Kind::kNothing && slot.Outcome.What != Kind::kCut;
}

// The workers and their buffers, made when a round first has more than one piece.
class Crew {
 public:
  explicit Crew(const WalkSetup& setup) : setup_(setup), own_(1, setup.BufferBytes) {}

  void Run(const std::vector<Slot*>& round) {
    if (round.size() > 1 && !pool_ && setup_.Workers > 1) {
      pool_ = std::make_unique<WorkerPool>(setup_.Workers - 1);
      if (pool_->Size() > 1) helpers_ = std::make_unique<ReadBuffers>(pool_->Size() - 1, setup_.BufferBytes);
    }
    if (round.size() == 1 || !helpers_) {
      for (Slot* slot : round) Look(*slot, own_[0]);
      return;
    }
    std::atomic<size_t> next{0};
    pool_->RunOnAll([&](int worker) {
      uint8_t* buffer = worker == 0 ? own_[0] : (*helpers_)[worker - 1];
      for (size_t k; (k = next.fetch_add(1)) < round.size();) Look(*round[k], buffer);
    });
  }

 private:
  void Look(Slot& slot, uint8_t* buffer) {
    slot.Outcome = setup_.Look(slot.Piece, buffer);
    slot.Known = true;
  }

  const WalkSetup& setup_;
  ReadBuffers own_;
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<ReadBuffers> helpers_;
};

WalkOutcome WalkRounds(Editor& ed, const WalkSetup& setup) {
  const bool forward = setup.Direction == WalkDirection::kForward;
  PieceSource source(setup);
  Crew crew(setup);
  // The pieces handed out and not yet settled, in the walk's direction. A piece
  // further on may be done before one nearer; it waits here until those before
  // it are settled.
  std::deque<Slot> pending;
  bool sourceDone = false;
  int64_t reached = setup.From;  // every start before it in the walk's direction was looked at
  size_t roundSize = 1;
  for (;;) {
    std::vector<Slot*> round;
    bool decided = false;
    for (Slot& slot : pending) {
      if (Decides(slot)) {
        decided = true;
        break;
      }
      if (!slot.Known && round.size() < roundSize) round.push_back(&slot);
    }
    while (!decided && !sourceDone && round.size() < roundSize) {
      const std::optional<WalkPiece> piece = source.Next();
      if (!piece) {
        sourceDone = true;
        break;
      }
      pending.push_back(Slot{*piece, false, PieceOutcome{}});
      round.push_back(&pending.back());
    }
    const auto began = std::chrono::steady_clock::now();
    crew.Run(round);
    const bool slow = std::chrono::steady_clock::now() - began >= kSlowRound;
    roundSize = slow ? std::max<size_t>(roundSize / 2, 1) : std::min<size_t>(roundSize * 2, kMostPiecesPerRound);

    // A piece cut short goes on where it was cut, in the next round.
    for (Slot& slot : pending) {
      if (!slot.Known || slot.Outcome.What != Kind::kCut) continue;
      const int64_t at = slot.Outcome.At;
      slot.Piece = forward ? WalkPiece{at, slot.Piece.End} : WalkPiece{slot.Piece.Begin, at};
      slot.Known = false;
    }
    while (!pending.empty() && pending.front().Known) {
      const Slot& slot = pending.front();
      const PieceOutcome& got = slot.Outcome;
      switch (got.What) {
        case Kind::kFound:
          return WalkOutcome{WalkOutcome::Kind::kFound, got.At, 0};
        case Kind::kEnd:
          return WalkOutcome{WalkOutcome::Kind::kNone, 0, 0};
        case Kind::kFailed:
          return WalkOutcome{WalkOutcome::Kind::kFailed, got.At, got.Error, got.File};
        default:
          reached = forward ? slot.Piece.End : slot.Piece.Begin;
          pending.pop_front();
      }
    }
    if (pending.empty() && sourceDone) return WalkOutcome{WalkOutcome::Kind::kNone, 0, 0};
    // The starts between the last piece settled and the first not are in no piece.
    if (!pending.empty()) reached = forward ? pending.front().Piece.Begin : pending.front().Piece.End;
    if (ShowProgressAndTakeEsc(ed, reached)) return WalkOutcome{WalkOutcome::Kind::kStopped, reached, 0};
  }
}

}  // namespace

int DefaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp<unsigned>(cores, 1, kMostWorkers));
}

WalkOutcome WalkInPieces(Editor& ed, const WalkSetup& setup) {
  const WalkOutcome outcome = WalkRounds(ed, setup);
  // Typed while the walk ran, they would act where it ends, unseen.
  ed.Ui.WorkEnded();
  return outcome;
}

}  // namespace quor
