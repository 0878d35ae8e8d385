// SPDX-License-Identifier: MIT
#pragma once
// Threads that run one task at a time together with the thread that asks. The
// process has one pool: its threads start when a walk first needs them and then
// wait for the next walk, so that no walk pays for starting threads.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace quor {

class WorkerPool {
 public:
  static WorkerPool& Shared();

  // Starts threads until `workers` can run at once, the caller's included, or
  // the system gives no more; how many can.
  int Ready(int workers);
  // Runs task(worker) for workers 0 .. workers - 1 (at most Ready's) at once, 0
  // on the caller's thread, and returns when all have returned; with one worker
  // no thread is woken. The task must not throw.
  void Run(int workers, const std::function<void(int worker)>& task);

  // The threads started so far.
  int Helpers() const { return static_cast<int>(helpers_.size()); }

 private:
  struct Helper;
  WorkerPool();
  ~WorkerPool() = delete;  // it lives as long as the process
  void Loop(Helper& helper, int worker);

  std::vector<std::unique_ptr<Helper>> helpers_;
  const std::function<void(int)>* task_ = nullptr;
  std::atomic<int> running_{0};  // helpers of the current Run not yet done
  int owner_;                    // the process that started the threads
};

}  // namespace quor
