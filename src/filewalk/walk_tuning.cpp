// SPDX-License-Identifier: MIT
#include "filewalk/walk_tuning.h"

namespace quor {
namespace {

// Keeps one process-wide tuning that TunedWalks objects swap, so nested ones must end in reverse
// order.
WalkTuning g_tuning;

}  // namespace

const WalkTuning& CurrentWalkTuning() { return g_tuning; }

TunedWalks::TunedWalks(WalkTuning tuning) : before_(g_tuning) { g_tuning = tuning; }

TunedWalks::~TunedWalks() { g_tuning = before_; }

}  // namespace quor
