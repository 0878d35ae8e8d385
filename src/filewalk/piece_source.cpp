// SPDX-License-Identifier: MIT
#include "filewalk/piece_source.h"

#include <algorithm>

namespace quor {

// Cuts each run into pieces of at most PieceStarts starts, with next_ as the edge the pieces have
// reached, and fetches another run once next_ is at the current run's far end.
std::optional<WalkPiece> PieceSource::Next() {
  const auto most = static_cast<int64_t>(setup_.PieceStarts);
  if (forward_) {
    if (next_ >= run_.End && !Fetch()) return std::nullopt;
    // Jumps over the gap before a newly fetched run; inside a run it changes nothing.
    next_ = std::max(next_, run_.Begin);
    const WalkPiece piece{next_, std::min(run_.End, next_ + most)};
    next_ = piece.End;
    return piece;
  }
  if (next_ <= run_.Begin && !Fetch()) return std::nullopt;
  next_ = std::min(next_, run_.End);
  // With at most 10 starts a piece, a run 0 to 25 walked from 25 gives 15 to 25, 5 to 15, then 0
  // to 5.
  const WalkPiece piece{std::max(run_.Begin, next_ - most), next_};
  next_ = piece.Begin;
  return piece;
}

bool PieceSource::Fetch() {
  const std::optional<StartRun> run = setup_.NextRun(next_);
  if (!run) return false;
  run_ = *run;
  return true;
}

}  // namespace quor
