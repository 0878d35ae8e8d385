// SPDX-License-Identifier: MIT
#include "features/blocks/block_sources.h"

#include <unistd.h>

#include <cerrno>

#include "pagefile/range_write.h"

namespace quor {

SourceRead FillSource::NewBytes(int64_t at, std::span<const uint8_t>, std::span<uint8_t> out) const {
  const auto n = static_cast<int64_t>(pattern_.size());
  size_t k = static_cast<size_t>((at - from_) % n);
  for (uint8_t& byte : out) {
    byte = pattern_[k];
    k = k + 1 == pattern_.size() ? 0 : k + 1;
  }
  return {};
}

SourceRead CopySource::NewBytes(int64_t at, std::span<const uint8_t>, std::span<uint8_t> out) const {
  const int64_t from = from_ + (at - to_);
  for (size_t got = 0; got < out.size();) {
    const ssize_t n =
        ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(from + static_cast<int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    // A source that ends early has shrunk since it was looked at.
    if (n <= 0) return {n < 0 ? errno : EIO, RangePlace("read of " + name_, from + static_cast<int64_t>(got))};
    got += static_cast<size_t>(n);
  }
  return {};
}

int64_t UndoBytesOf(int64_t length, bool keepsNewBytes) {
  const int64_t runs = length / static_cast<int64_t>(kRangeChunk) + 1;
  return length * (keepsNewBytes ? 2 : 1) + runs * 64;
}

}  // namespace quor
