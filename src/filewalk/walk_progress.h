// SPDX-License-Identifier: MIT
#pragma once
// What a long walk through the file owes the user between pieces of its work,
// through the seam: how far it has come, once it has run for a second how much
// of its way it has gone and the time left, and ESC typed meanwhile stops it.
#include <cstdint>

#include "core/editor.h"

namespace quor {

struct WalkProgress {
  int64_t Reached = 0;  // for the position field
  int64_t Done = 0;     // bytes of the walk's way gone, of Total
  int64_t Total = 0;
  double Seconds = 0;   // since the walk began
};

// A walk shows its share done from this long on.
inline constexpr double kShareAfterSeconds = 1.0;

// Shows the progress (on the terminal at most about 20 times a second) and
// takes the keys typed meanwhile; true when one was ESC. The others are dropped
// and counted.
bool ShowProgressAndTakeEsc(Editor& ed, const WalkProgress& progress);

// The share done and the time left at the speed so far, for the seam.
WorkShare ShareOf(const WalkProgress& progress);

// The work of all walks so far, in bytes read, scanned and compared, counted
// by whatever does it, on any thread. Walks look at the keys after a bounded
// amount of it; tests read it at each look.
void CountWork(int64_t bytes);
int64_t WorkDone();

}  // namespace quor
