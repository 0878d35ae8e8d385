// SPDX-License-Identifier: MIT
#include "filewalk/worker_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <semaphore>
#include <system_error>
#include <thread>

namespace quor {

struct WorkerPool::Helper {
  std::binary_semaphore Start{0};
};

WorkerPool& WorkerPool::Shared() {
  // Never destroyed: its waiting threads end with the process.
  static WorkerPool* const pool = new WorkerPool();
  return *pool;
}

WorkerPool::WorkerPool() : owner_(::getpid()) {}

int WorkerPool::Ready(int workers) {
  if (::getpid() != owner_) {
    // A child of fork has none of the parent's threads.
    helpers_.clear();
    owner_ = ::getpid();
  }
  if (Helpers() >= workers - 1) return std::max(workers, 1);
  // A fault is the faulting thread's own and must still reach the crash
  // handler; every other signal goes to the editor's thread, which looks at them.
  sigset_t blocked, before;
  sigfillset(&blocked);
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&blocked, sig);
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  while (Helpers() < workers - 1) {
    auto helper = std::make_unique<Helper>();
    const int worker = Helpers() + 1;
    try {
      std::thread([this, h = helper.get(), worker] { Loop(*h, worker); }).detach();
    } catch (const std::system_error&) {
      break;  // fewer threads only make the work slower
    }
    helpers_.push_back(std::move(helper));
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return Helpers() + 1;
}

void WorkerPool::Loop(Helper& helper, int worker) {
  for (;;) {
    helper.Start.acquire();
    (*task_)(worker);
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_one();
  }
}

void WorkerPool::Wake(int helpers, const std::function<void(int worker)>& task) {
  helpers = std::clamp(helpers, 0, Helpers());
  task_ = &task;
  running_.store(helpers, std::memory_order_release);
  for (int k = 0; k < helpers; ++k) helpers_[static_cast<size_t>(k)]->Start.release();
}

void WorkerPool::WaitForHelpers() {
  for (int left; (left = running_.load(std::memory_order_acquire)) != 0;) running_.wait(left);
}

}  // namespace quor
