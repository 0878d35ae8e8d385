// SPDX-License-Identifier: MIT
#include "features/blocks/block_sources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pagefile/range_write.h"

namespace quor {

namespace {

// The tile's whole repeats take about this much: a piece's chunk is a few copies.
constexpr size_t kTile = size_t{1} << 16;

}  // namespace

FillSource::FillSource(std::vector<uint8_t> pattern, int64_t from) : pattern_(std::move(pattern)), from_(from) {
  const size_t n = pattern_.size();
  period_ = n * ((kTile + n - 1) / n);
  tile_.resize(period_ + n);
  for (size_t k = 0; k < tile_.size(); ++k) tile_[k] = pattern_[k % n];
}

SourceRead FillSource::NewBytes(int64_t at, std::span<const uint8_t>, std::span<uint8_t> out) const {
  const size_t phase = static_cast<size_t>((at - from_) % static_cast<int64_t>(pattern_.size()));
  // A whole number of repeats leaves the phase as it was.
  for (size_t done = 0; done < out.size();) {
    const size_t count = std::min(period_, out.size() - done);
    std::memcpy(out.data() + done, tile_.data() + phase, count);
    done += count;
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
