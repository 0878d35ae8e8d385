// SPDX-License-Identifier: MIT
#pragma once
// Where the new bytes of a block's writes come from: a pattern repeated over
// the block, or the bytes of a file (the edited one for a copy, another for a
// read) from an offset on.
#include <cstdint>
#include <string>
#include <vector>

#include "core/range_source.h"

namespace quor {

class FillSource : public RangeSource {
 public:
  FillSource(std::vector<uint8_t> pattern, int64_t from);
  SourceRead NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const override;
  std::span<const uint8_t> Pattern() const override { return pattern_; }

 private:
  std::vector<uint8_t> pattern_;
  int64_t from_;  // where the first repeat begins
  // The pattern repeated a whole number of times, and once more: any stretch
  // of it is one copy from the phase where that stretch begins.
  std::vector<uint8_t> tile_;
  size_t period_ = 0;  // the whole repeats' length in tile_
};

// The bytes of the file open as fd from `from` on, written from `to` on. Over
// its own source at a higher offset the write goes backward, so that the copy
// reads as if made through a buffer.
class CopySource : public RangeSource {
 public:
  CopySource(int fd, int64_t from, int64_t to, bool sameFile, std::string name)
      : fd_(fd), from_(from), to_(to), backward_(sameFile && to > from), name_(std::move(name)) {}
  SourceRead NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const override;
  bool Backward() const override { return backward_; }

 private:
  int fd_;
  int64_t from_, to_;
  bool backward_;
  std::string name_;  // for the place of a failed read
};

// What the undo of a write of length bytes can need at most: the bytes from
// before, the new ones unless a pattern gives them, and the runs' heads.
int64_t UndoBytesOf(int64_t length, bool keepsNewBytes);

}  // namespace quor
