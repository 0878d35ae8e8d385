// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a range of the file in order, a piece at a time, as the walk
// through the pages sees them (the page in memory laid over the file): a hole
// of a sparse file is a count of zeros, read from nothing. Between pieces the
// position field shows how far the walk has come and ESC stops it; other keys
// typed meanwhile are dropped and counted.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "core/editor.h"
#include "core/range_source.h"

namespace quor {

// The most bytes a walk over a range reads at once, and all it holds.
inline constexpr size_t kRangeWalkPiece = size_t{1} << 18;

// Each gives false to end the walk there (kRefused).
struct RangeVisitor {
  std::function<bool(std::span<const uint8_t> bytes)> Bytes;
  std::function<bool(uint64_t count)> Zeros;
};

struct RangeWalk {
  enum class Kind {
    kDone,
    kStopped,  // ESC: every byte before At was visited
    kRefused,  // the visitor ended it
    kShrunk,   // the file ends at At, before the range does
    kFailed,   // a read at At failed with Error
  };
  Kind What = Kind::kDone;
  int64_t At = 0;
  int Error = 0;
};

RangeWalk WalkRange(Editor& ed, ByteRange range, const RangeVisitor& visit);

}  // namespace quor
