// SPDX-License-Identifier: MIT
#include "filewalk/walk_progress.h"

#include <atomic>


namespace quor {
namespace {

std::atomic<int64_t> g_work{0};

}  // namespace

bool ShowProgressAndTakeEsc(Editor& ed, int64_t reached) { return ed.Ui.ReachedAndEscTyped(reached); }

void CountWork(int64_t bytes) { g_work.fetch_add(bytes, std::memory_order_relaxed); }

int64_t WorkDone() { return g_work.load(std::memory_order_relaxed); }

}  // namespace quor
