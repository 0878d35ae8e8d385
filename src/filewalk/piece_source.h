// SPDX-License-Identifier: MIT
#pragma once
// The runs of starts a walk looks at (NextRun), cut into pieces in the walk's
// direction. Not safe for threads: the walk asks under its lock.
#include <cstdint>
#include <optional>

#include "filewalk/piece_walk.h"

namespace quor {

class PieceSource {
 public:
  explicit PieceSource(const WalkSetup& setup)
      : setup_(setup), forward_(setup.Direction == WalkDirection::kForward), next_(setup.From) {}

  // Where the next piece begins (forward) or ends (backward), and its run.
  int64_t Position() const { return next_; }
  const StartRun& Run() const { return run_; }

  std::optional<WalkPiece> Next();

 private:
  bool Fetch();

  const WalkSetup& setup_;
  const bool forward_;
  int64_t next_;
  StartRun run_{next_, next_};  // empty until the first is fetched
};

}  // namespace quor
