// SPDX-License-Identifier: MIT
#pragma once
// Threads that help the thread that asks with one task at a time. The process
// has one pool: its threads start when a walk first needs them and then wait for
// the next walk, so that no walk pays for starting threads.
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
  // Runs task(worker) for workers 1 .. helpers (at most Ready's less one) on the
  // pool's threads, while the caller goes on. The task must not throw, and must
  // outlive the wait below.
  void Wake(int helpers, const std::function<void(int worker)>& task);
  // Returns once the tasks of the last Wake have all returned.
  void WaitForHelpers();

  // The threads started so far.
  int Helpers() const { return static_cast<int>(helpers_.size()); }

 private:
  struct Helper;
  WorkerPool();
  ~WorkerPool() = delete;  // it lives as long as the process
  void Loop(Helper& helper, int worker);

  std::vector<std::unique_ptr<Helper>> helpers_;
  const std::function<void(int)>* task_ = nullptr;
  std::atomic<int> running_{0};  // helpers woken last not yet done
  int owner_;                    // the process that started the threads
};

}  // namespace quor
