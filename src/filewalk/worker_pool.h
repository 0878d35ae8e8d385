// SPDX-License-Identifier: MIT
#pragma once
// Threads that run one task at a time together with the thread that asks.
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace quor {

class WorkerPool {
 public:
  // Starts `helpers` threads, or as many as the system gives. They take no
  // asynchronous signal, so that the stop signals and a resize reach the
  // editor's thread, which looks at them.
  explicit WorkerPool(int helpers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Workers, the caller's thread included.
  int Size() const { return static_cast<int>(threads_.size()) + 1; }

  // Runs task(worker) on every worker at once, worker 0 on the caller's
  // thread, and returns when all have returned. The task must not throw.
  void RunOnAll(const std::function<void(int worker)>& task);

 private:
  struct Shared;
  void Loop(int worker);

  std::unique_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
};

}  // namespace quor
