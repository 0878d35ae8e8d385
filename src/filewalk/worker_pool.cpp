// SPDX-License-Identifier: MIT
#include "filewalk/worker_pool.h"

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <system_error>

namespace quor {

struct WorkerPool::Shared {
  std::mutex Lock;
  std::condition_variable Wake, Done;
  const std::function<void(int)>* Task = nullptr;
  uint64_t Round = 0;
  int Running = 0;
  bool Quit = false;
};

WorkerPool::WorkerPool(int helpers) : shared_(std::make_unique<Shared>()) {
  // A fault is the faulting thread's own and must still reach the crash handler.
  sigset_t blocked, before;
  sigfillset(&blocked);
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&blocked, sig);
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  for (int worker = 1; worker <= helpers; ++worker) {
    try {
      threads_.emplace_back([this, worker] { Loop(worker); });
    } catch (const std::system_error&) {
      break;  // fewer threads only make the work slower
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> hold(shared_->Lock);
    shared_->Quit = true;
  }
  shared_->Wake.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Loop(int worker) {
  Shared& s = *shared_;
  uint64_t seen = 0;
  for (;;) {
    const std::function<void(int)>* task = nullptr;
    {
      std::unique_lock<std::mutex> hold(s.Lock);
      s.Wake.wait(hold, [&] { return s.Quit || s.Round != seen; });
      if (s.Quit) return;
      seen = s.Round;
      task = s.Task;
    }
    (*task)(worker);
    const std::lock_guard<std::mutex> hold(s.Lock);
    if (--s.Running == 0) s.Done.notify_one();
  }
}

void WorkerPool::RunOnAll(const std::function<void(int worker)>& task) {
  Shared& s = *shared_;
  {
    const std::lock_guard<std::mutex> hold(s.Lock);
    s.Task = &task;
    s.Running = static_cast<int>(threads_.size());
    ++s.Round;
  }
  s.Wake.notify_all();
  task(0);
  std::unique_lock<std::mutex> hold(s.Lock);
  s.Done.wait(hold, [&] { return s.Running == 0; });
}

}  // namespace quor
