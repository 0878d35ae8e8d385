// SPDX-License-Identifier: MIT
#pragma once
// A write of a range of the file too large to hold in memory (a block's fill,
// copy or read, a replace-all, a scripted patch): where its new bytes come
// from, a piece at a time, and the runs of it that are about to be written.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quor {

// A range of the file: Length bytes from Offset.
struct ByteRange {
  int64_t Offset = 0;
  int64_t Length = 0;
  int64_t Last() const { return Offset + Length - 1; }
};

// What a source gave for one piece: Error 0, an errno with Place saying what
// failed, or kSourceChanged.
struct SourceRead {
  int Error = 0;
  std::string Place = {};
};
// The bytes there are neither of those the source expects (an undo's check).
inline constexpr int kSourceChanged = -2;

class RangeSource {
 public:
  virtual ~RangeSource() = default;
  // Fills `out` with the new bytes for the file offsets from `at` on, given the
  // bytes there now (as many as out). A byte that stays as it is may be given
  // as it is now: only the bytes that differ are written.
  virtual SourceRead NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const = 0;
  // Whether the write goes from its last byte down, as a copy to a higher
  // offset over its own source must, so that it reads as if through a buffer.
  virtual bool Backward() const { return false; }
  // The next stretch from `from` on, beginning before `end`, whose bytes this
  // source may change (it may end past `end`); none when nothing further
  // changes. Only these are read and compared: a replace-all reads its matches,
  // not the whole range between them. Asked in the write's order, forward only.
  virtual std::optional<ByteRange> NextChange(int64_t from, int64_t end) const { return ByteRange{from, end - from}; }
  // A fill's pattern, repeated from the range's first byte (the last repeat
  // cut); empty for any other write.
  virtual std::span<const uint8_t> Pattern() const { return {}; }
};

// A run of a range write about to be written: the bytes there, read under the
// file's write turn just before, and the new ones, as many. Only runs that
// change something are written, and each is heard of before it is.
struct WriteFrame {
  int64_t Offset = 0;
  std::span<const uint8_t> Before;
  std::span<const uint8_t> After;
};

}  // namespace quor
