// SPDX-License-Identifier: MIT
#pragma once
// A walk through the starts of the file in one direction, in pieces that
// several threads look at at once: the first piece in the walk's direction
// that finds something decides, whatever the order in which the pieces were
// done. The threads take one piece after another without waiting for each
// other; between pieces the caller's thread shows how far the walk has come and
// looks for ESC, which stops it, after at most a bounded amount of work. Every
// other key typed while it runs is dropped, and counted for row 23.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/editor.h"
#include "filewalk/data_extents.h"

namespace quor {

enum class WalkDirection { kForward, kBackward };

// Starts from Begin up to, not including, End.
struct WalkPiece {
  int64_t Begin;
  int64_t End;
};

// What the look at one piece gave.
struct PieceOutcome {
  enum class Kind {
    kNothing,  // no start of the piece
    kFound,    // At: the first start in the walk's direction
    kCut,      // the work ran out before the piece did: every start before At in the walk's direction
               // was looked at (forward those below At, backward those from At on), none found
    kEnd,      // nothing, and the file ends within the piece: nothing further can be found
    kFailed,   // a read that began at At failed with Error
  };
  Kind What = Kind::kNothing;
  int64_t At = 0;
  int Error = 0;
  int File = 0;  // kFailed: which of the files the look reads (0 for the first, the edited file)
};

struct WalkOutcome {
  enum class Kind {
    kFound,    // At: the start found
    kNone,     // the starts or the file ran out
    kStopped,  // ESC: every start before At in the walk's direction was looked at
    kFailed,   // a read that began at At failed with Error
  };
  Kind What = Kind::kNone;
  int64_t At = 0;
  int Error = 0;
  int File = 0;  // kFailed: as the piece's
};

// The most pieces started between two looks at the keys: the work before ESC is
// taken is bounded whatever the text, and a look comes soon whatever the device.
inline constexpr int kMostPiecesPerRound = 32;
// A helper takes this many pieces that follow each other at once, so that the
// threads meet less often.
inline constexpr int kHelperTakes = 4;

// Threads a walk uses at most, its own included: the copy out of the page cache
// that each read makes runs at the speed of one core, and six together come
// near what the memory gives.
inline constexpr int kMostWorkers = 6;
// As many as the CPUs the process may use (its affinity mask and its control
// group's CPU quota), up to kMostWorkers, unless a test has set the number. On
// one the walk runs on the caller's thread alone.
int WalkWorkers();

// The most pieces whose work falls between two looks at the keys: those started
// between them, and those the helpers had taken before the first.
inline constexpr int kMostPiecesBetweenLooks = kMostPiecesPerRound + (kMostWorkers - 1) * kHelperTakes;

struct WalkSetup {
  WalkDirection Direction = WalkDirection::kForward;
  // Forward the first start to look at; backward the starts below it.
  int64_t From = 0;
  // Forward the end of the starts, backward 0: how far the walk may have to go,
  // for the share done that a long walk shows.
  int64_t Bound = 0;
  // The most starts one piece holds.
  size_t PieceStarts = 0;
  // The room each worker's buffer needs for one piece (see ReadRoom).
  size_t BufferBytes = 0;
  // The descriptors that Look reads, for the advice on how they are read.
  std::vector<int> Files;
  // The next run of starts worth a look in the walk's direction: forward the
  // first at or after the position, backward the last below it.
  std::function<std::optional<StartRun>(int64_t position)> NextRun;
  // Looks at one piece's starts in the walk's direction, reading into the
  // worker's buffer. Runs on several threads at once; must not throw.
  std::function<PieceOutcome(const WalkPiece& piece, uint8_t* buffer)> Look;
};

WalkOutcome WalkInPieces(Editor& ed, const WalkSetup& setup);

}  // namespace quor
