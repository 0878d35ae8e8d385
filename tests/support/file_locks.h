// SPDX-License-Identifier: MIT
#pragma once
// Locks on files as the system lists them, so that a test can tell, without
// guessing at times, that a process has come to wait for a lock.
#include <functional>
#include <string>

namespace quor::test {

// Whether someone waits for a lock on the file at path (a "->" line of /proc/locks).
bool SomeoneWaitsToLock(const std::string& path);

// Looks at done every few milliseconds until it holds or maxMs have passed; gives done().
bool WaitFor(const std::function<bool()>& done, int maxMs = 20000);

// Holds an exclusive flock on the file at path for its lifetime, or until Release.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path);
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace quor::test
