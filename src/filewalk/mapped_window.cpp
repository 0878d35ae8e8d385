// SPDX-License-Identifier: MIT
#include "filewalk/mapped_window.h"

#include <sys/mman.h>

#include <algorithm>

namespace quor {

MappedWindow::~MappedWindow() {
  if (base_ != nullptr) ::munmap(base_, length_);
}

const uint8_t* MappedWindow::At(int64_t from, size_t count) {
  const auto wanted = static_cast<int64_t>(count);
  if (base_ != nullptr && from >= start_ && from + wanted <= start_ + static_cast<int64_t>(length_)) {
    return base_ + (from - start_);
  }
  constexpr int64_t kPage = 4096;
  const auto window = static_cast<int64_t>(std::max(kMappedWindowBytes, count + static_cast<size_t>(kPage)));
  // A walk backward wants the window below what it reads now, forward above.
  const bool backward = base_ != nullptr && from < start_;
  int64_t start = backward ? std::max<int64_t>(0, from + wanted - window) : from;
  start -= start % kPage;
  const auto length = static_cast<size_t>(std::max(window, from + wanted - start));
  if (base_ != nullptr) ::munmap(base_, length_);
  void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
  if (mapped == MAP_FAILED) {
    base_ = nullptr;
    return nullptr;
  }
  base_ = static_cast<uint8_t*>(mapped);
  start_ = start;
  length_ = length;
  return base_ + (from - start_);
}

}  // namespace quor
