// SPDX-License-Identifier: MIT
#pragma once
// Part of a file mapped for reading, moved along as a walk goes. Reading
// through the mapping spares the copy out of the page cache that a pread makes:
// on one CPU that copy is most of a walk's time. Touching a page past the end
// of a file that has been cut short raises SIGBUS: read under WithoutBusFault.
#include <cstddef>
#include <cstdint>

namespace quor {

inline constexpr size_t kMappedWindowBytes = size_t{8} << 20;

class MappedWindow {
 public:
  explicit MappedWindow(int fd) : fd_(fd) {}
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // The bytes from `from` on, `count` of them; null where the system maps none.
  const uint8_t* At(int64_t from, size_t count);

 private:
  int fd_;
  uint8_t* base_ = nullptr;
  int64_t start_ = 0;
  size_t length_ = 0;
};

}  // namespace quor
