// SPDX-License-Identifier: MIT
#include "support/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace quor::test {

// Lets a test take a file lock and see another process queue for it. SomeoneWaitsToLock looks at
// the system's lock list once, so it suits WaitFor as the condition to poll, and HeldLock can be
// what the other process waits for.
bool SomeoneWaitsToLock(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  // The file as /proc/locks names it: major and minor in hexadecimal, then the inode.
  char file[64];
  // The spaces at both ends make the inode match whole: 12 is not found in a line for 123.
  std::snprintf(file, sizeof file, " %02x:%02x:%llu ", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find(" -> ") != std::string::npos && line.find(file) != std::string::npos) return true;
  }
  return false;
}

bool WaitFor(const std::function<bool()>& done, int maxMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

HeldLock::HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  // flock waits for its turn; a failure closes the file, so Held then says false.
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) Release();
}

void HeldLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace quor::test
