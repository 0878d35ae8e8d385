// SPDX-License-Identifier: MIT
#pragma once
// The test seam of the walks: tests put piece edges anywhere and run the walks
// on a chosen number of threads, so that what the walks find is seen not to
// depend on either. The program itself never sets it.
#include <cstddef>

namespace quor {

struct WalkTuning {
  size_t PieceBytes = 0;  // 0: each walk's own size
  int Workers = 0;        // 0: as many as the CPUs the process may use allow
};

const WalkTuning& CurrentWalkTuning();

// The tuning for as long as it lives, the one before after it.
class TunedWalks {
 public:
  explicit TunedWalks(WalkTuning tuning);
  ~TunedWalks();
  TunedWalks(const TunedWalks&) = delete;
  TunedWalks& operator=(const TunedWalks&) = delete;

 private:
  WalkTuning before_;
};

// A walk's piece size: its own unless a test has set another.
inline size_t TunedPieceBytes(size_t own) {
  const size_t tuned = CurrentWalkTuning().PieceBytes;
  return tuned > 0 ? tuned : own;
}

}  // namespace quor
