// SPDX-License-Identifier: MIT
#include "filewalk/piece_walk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

#include "filewalk/cpu_share.h"
#include "filewalk/file_bytes.h"
#include "filewalk/piece_source.h"
#include "filewalk/read_ahead.h"
#include "filewalk/walk_progress.h"
#include "filewalk/walk_tuning.h"
#include "filewalk/worker_pool.h"

namespace quor {
namespace {

using Kind = PieceOutcome::Kind;
using Clock = std::chrono::steady_clock;

// The keys are looked at at least this often while pieces come in; a piece that
// takes longer (a slow or cold device) keeps the caller's thread out of the work,
// so that it can take ESC while the others read.
constexpr auto kLookEvery = std::chrono::milliseconds(10);

struct Slot {
  WalkPiece Piece;
  bool Running = true;  // else waiting: a piece cut short, to go on where it was cut
  bool Done = false;
  PieceOutcome Outcome;
};

// One walk. Every thread takes the next piece, looks at it and takes another,
// as long as the caller's thread has allowed more since it last looked at the
// keys; only that thread settles the pieces in the walk's order, shows the
// progress and takes ESC.
class Walk {
 public:
  Walk(Editor& ed, const WalkSetup& setup, int workers)
      : ed_(ed), setup_(setup), forward_(setup.Direction == WalkDirection::kForward), workers_(workers),
        source_(setup), reached_(setup.From), began_(Clock::now()) {}

  // The caller's thread: it wakes the helpers once there is work for them, and
  // when it returns, they have nothing more to do.
  void Lead(uint8_t* buffer, const std::function<void()>& wakeHelpers) {
    std::unique_lock<std::mutex> hold(lock_);
    try {
      outcome_ = Steer(buffer, wakeHelpers, hold);
    } catch (...) {
      // Thrown where the program stops (Ctrl-C at a look): the helpers end first.
      failure_ = std::current_exception();
      if (!hold.owns_lock()) hold.lock();
    }
    over_ = true;
    more_.notify_all();
    settled_.wait(hold, [&] { return running_ == 0; });
  }

  // A helper's thread, till the walk is over. It takes a few pieces that follow
  // each other at a time, so that the threads meet at the lock less often. Those
  // after one that decides are left alone: nothing beyond it counts.
  void Help(uint8_t* buffer) {
    std::unique_lock<std::mutex> hold(lock_);
    while (!over_) {
      Slot* taken[kHelperTakes];
      WalkPiece pieces[kHelperTakes];
      PieceOutcome outcomes[kHelperTakes];
      size_t count = 0;
      if (Slot* cut = TakeCut()) {
        taken[count++] = cut;
      } else {
        for (Slot* next; count < static_cast<size_t>(kHelperTakes) && (next = TakeNext()) != nullptr;) {
          taken[count++] = next;
        }
      }
      for (size_t k = 0; k < count; ++k) pieces[k] = taken[k]->Piece;
      if (count == 0) {
        more_.wait(hold);
        continue;
      }
      hold.unlock();
      size_t looked = 0;
      do {
        outcomes[looked] = setup_.Look(pieces[looked], buffer);
      } while (Goes(outcomes[looked++]) && looked < count);
      hold.lock();
      for (size_t k = 0; k < looked; ++k) Record(*taken[k], pieces[k], outcomes[k]);
      for (size_t k = looked; k < count; ++k) {
        --running_;
        taken[k]->Running = false;
      }
      settled_.notify_one();
    }
  }

  WalkOutcome Outcome() const { return outcome_; }
  void Rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // The next piece to look at, marked running: a piece cut short first, then the
  // next of the file; nullptr when none may be taken now. Nothing beyond a piece
  // that has decided counts any more.
  Slot* Take() {
    if (Slot* slot = TakeCut()) return slot;
    return TakeNext();
  }

  Slot* TakeCut() {
    while (!over_ && allowed_ > 0 && !waiting_.empty()) {
      Slot& slot = *waiting_.front();
      waiting_.pop_front();
      if (!decided_ || Before(slot.Piece, decidedEdge_)) return Started(slot);
    }
    return nullptr;
  }

  Slot* TakeNext() {
    if (over_ || allowed_ == 0 || decided_ || sourceDone_) return nullptr;
    const std::optional<WalkPiece> piece = source_.Next();
    if (!piece) {
      sourceDone_ = true;
      return nullptr;
    }
    pending_.push_back(Slot{*piece, true, false, PieceOutcome{}});
    return Started(pending_.back());
  }

  // Whether the piece comes before `edge` in the walk's order.
  bool Before(const WalkPiece& piece, int64_t edge) const {
    return forward_ ? piece.Begin < edge : piece.End > edge;
  }

  Slot* Started(Slot& slot) {
    slot.Running = true;
    --allowed_;
    ++running_;
    return &slot;
  }

  // Whether the walk goes on after the piece.
  static bool Goes(const PieceOutcome& outcome) {
    return outcome.What == Kind::kNothing || outcome.What == Kind::kCut;
  }

  // What a piece gave, with the lock held.
  void Record(Slot& slot, const WalkPiece& piece, const PieceOutcome& outcome) {
    --running_;
    slot.Running = false;
    if (outcome.What == Kind::kCut) {
      // Goes on where it was cut, as a piece of its own.
      slot.Piece = forward_ ? WalkPiece{outcome.At, piece.End} : WalkPiece{piece.Begin, outcome.At};
      waiting_.push_back(&slot);
      more_.notify_one();
      return;
    }
    slot.Done = true;
    slot.Outcome = outcome;
    if (!Goes(outcome) && (!decided_ || Before(piece, decidedEdge_))) {
      decided_ = true;
      decidedEdge_ = forward_ ? piece.Begin : piece.End;
    }
  }

  // Looks at the piece with the lock let go meanwhile.
  void LookAt(Slot& slot, uint8_t* buffer, std::unique_lock<std::mutex>& hold) {
    const WalkPiece piece = slot.Piece;
    hold.unlock();
    const PieceOutcome outcome = setup_.Look(piece, buffer);
    hold.lock();
    Record(slot, piece, outcome);
    settled_.notify_one();
  }

  // The pieces settled in the walk's order: the end of the walk once one of them
  // decides or none is left.
  std::optional<WalkOutcome> Settle() {
    while (!pending_.empty() && pending_.front().Done) {
      const Slot& slot = pending_.front();
      const PieceOutcome& got = slot.Outcome;
      switch (got.What) {
        case Kind::kFound: return WalkOutcome{WalkOutcome::Kind::kFound, got.At, 0};
        case Kind::kEnd: return WalkOutcome{WalkOutcome::Kind::kNone, 0, 0};
        case Kind::kFailed: return WalkOutcome{WalkOutcome::Kind::kFailed, got.At, got.Error, got.File};
        default: break;
      }
      reached_ = forward_ ? slot.Piece.End : slot.Piece.Begin;
      pending_.pop_front();
    }
    if (pending_.empty() && sourceDone_) return WalkOutcome{WalkOutcome::Kind::kNone, 0, 0};
    // The starts between the last piece settled and the first not are in no piece.
    if (!pending_.empty()) reached_ = forward_ ? pending_.front().Piece.Begin : pending_.front().Piece.End;
    return std::nullopt;
  }

  WalkProgress Progress() const {
    const int64_t total = forward_ ? setup_.Bound - setup_.From : setup_.From - setup_.Bound;
    const int64_t done = forward_ ? reached_ - setup_.From : setup_.From - reached_;
    return WalkProgress{reached_, done, total, std::chrono::duration<double>(Clock::now() - began_).count()};
  }

  // The walk from the first piece to its end.
  WalkOutcome Steer(uint8_t* buffer, const std::function<void()>& wakeHelpers, std::unique_lock<std::mutex>& hold) {
    // The first piece is this thread's alone, and the keys are looked at after
    // it: a match near the cursor wakes no other thread, and ESC typed ahead
    // stops the walk there.
    allowed_ = 1;
    if (Slot* first = Take()) LookAt(*first, buffer, hold);
    bool woken = workers_ == 1;
    auto nextLook = began_;
    auto ownPiece = Clock::duration::zero();
    for (;;) {
      if (const std::optional<WalkOutcome> end = Settle()) return *end;
      const auto now = Clock::now();
      // The others run out of pieces soon: the look gives them more.
      if (allowed_ <= static_cast<size_t>(workers_) || now >= nextLook) {
        const WalkProgress progress = Progress();
        hold.unlock();
        const bool esc = ShowProgressAndTakeEsc(ed_, progress);
        hold.lock();
        // Where the position field says: what the pieces under way find no longer counts.
        if (esc) return WalkOutcome{WalkOutcome::Kind::kStopped, progress.Reached, 0};
        allowed_ = kMostPiecesPerRound;
        more_.notify_all();
        if (!woken) {
          wakeHelpers();
          woken = true;
        }
        nextLook = now + kLookEvery;
        ownPiece /= 2;  // a piece that was slow once is tried again later
        continue;
      }
      // With nothing under way the walk goes on here, whatever its pieces take.
      Slot* mine = workers_ == 1 || ownPiece < kLookEvery || running_ == 0 ? Take() : nullptr;
      if (mine != nullptr) {
        LookAt(*mine, buffer, hold);
        ownPiece = Clock::now() - now;
      } else if (running_ > 0) {
        settled_.wait_until(hold, nextLook);
      }
    }
  }

  Editor& ed_;
  const WalkSetup& setup_;
  const bool forward_;
  const int workers_;
  std::mutex lock_;
  std::condition_variable more_;     // pieces to take, or the end: for the helpers
  std::condition_variable settled_;  // a piece looked at: for the caller's thread
  // Under lock_:
  PieceSource source_;
  // The pieces taken and not yet settled, in the walk's order. A piece further on
  // may be done before one nearer; it waits here until those before it are settled.
  std::deque<Slot> pending_;
  std::deque<Slot*> waiting_;  // of those, the pieces cut short, in the order they were cut
  bool sourceDone_ = false;
  bool decided_ = false;     // a piece has found something, or failed, or seen the end
  int64_t decidedEdge_ = 0;  // where the first of those in the walk's order begins
  bool over_ = false;
  size_t allowed_ = 0;  // pieces that may start before the next look
  int running_ = 0;
  int64_t reached_;  // every start before it in the walk's direction was looked at
  // The caller's thread only:
  const Clock::time_point began_;
  WalkOutcome outcome_;
  std::exception_ptr failure_;
};

}  // namespace

int WalkWorkers() {
  const int tuned = CurrentWalkTuning().Workers;
  return std::clamp(tuned > 0 ? tuned : UsableCpus(), 1, kMostWorkers);
}

WalkOutcome WalkInPieces(Editor& ed, const WalkSetup& setup) {
  WorkerPool& pool = WorkerPool::Shared();
  const int workers = pool.Ready(WalkWorkers());
  const WorkerBuffers buffers(workers, setup.BufferBytes);
  const ReadAhead advice(setup.Files, setup.Direction == WalkDirection::kForward);
  Walk walk(ed, setup, workers);
  const std::function<void(int)> help = [&](int worker) { walk.Help(buffers.For(worker)); };
  walk.Lead(buffers.For(0), [&] { pool.Wake(workers - 1, help); });
  pool.WaitForHelpers();
  walk.Rethrow();
  // Typed while the walk ran, they would act where it ends, unseen.
  ed.Ui.WorkEnded();
  return walk.Outcome();
}

}  // namespace quor
