// SPDX-License-Identifier: MIT
#include "filewalk/walk_progress.h"

#include <algorithm>
#include <atomic>

namespace quor {
namespace {

// Chooses what a walk shows, the place reached at first and later the share done, and keeps one
// count of work for all threads.
std::atomic<int64_t> g_work{0};

}  // namespace

WorkShare ShareOf(const WalkProgress& p) {
  const int64_t total = std::max<int64_t>(p.Total, 1);
  const int64_t done = std::clamp<int64_t>(p.Done, 0, total);
  // Two seconds for 25 of 100 bytes leave 2 * 75 / 25 = 6; with nothing done there is no speed
  // yet, hence -1.
  const double left = done > 0 ? p.Seconds * static_cast<double>(total - done) / static_cast<double>(done) : -1;
  return WorkShare{p.Reached, done, total, left};
}

bool ShowProgressAndTakeEsc(Editor& ed, const WalkProgress& progress) {
  if (progress.Seconds >= kShareAfterSeconds) return ed.Ui.ShareAndEscTyped(ShareOf(progress));
  return ed.Ui.ReachedAndEscTyped(progress.Reached);
}

void CountWork(int64_t bytes) { g_work.fetch_add(bytes, std::memory_order_relaxed); }

int64_t WorkDone() { return g_work.load(std::memory_order_relaxed); }

}  // namespace quor
