// SPDX-License-Identifier: MIT
#pragma once
// A range of the file written in place a piece at a time, with the checks of a
// save for every piece: under the file's write turn the file still covers the
// piece and is still at its path, the bytes there are read just before they
// are written over, and whoever keeps an undo (the journal) has every run of
// the piece durable before the first of them is written. Only runs that change
// something are written, so a hole of a sparse file filled with zeros stays a
// hole. Nothing here asks the user: the editor's save of a range (range_save.h)
// and the commands without a terminal stand on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/page_file.h"
#include "core/range_source.h"
#include "core/refusal.h"

namespace quor {

// The most bytes read, compared or written at once: two buffers of it are all
// a range write holds, whatever the range's size.
inline constexpr size_t kRangeChunk = size_t{1} << 18;
// A piece: what is looked at, kept and written under one write turn, and the
// stretch between two looks at the keys.
inline constexpr int64_t kRangePiece = int64_t{1} << 24;

// Hears of each run before it is written (the journal).
class FrameKeeper {
 public:
  virtual ~FrameKeeper() = default;
  virtual Refusal Keep(const WriteFrame& frame) = 0;
  // Everything kept so far must be durable now: its writes follow.
  virtual Refusal Durable() = 0;
};

// Between pieces, with the bytes settled so far; true stops the write there.
using BetweenPieces = std::function<bool(int64_t done)>;

// Writes the range as the source gives it, then makes it durable. Without a
// keeper each piece is read and written in one pass; with one, each piece is
// read and kept first, and written only if its bytes are still those kept.
WriteResult WriteRange(const PageFile& file, const std::string& path, ByteRange range, const RangeSource& source,
                       FrameKeeper* keeper, const BetweenPieces& between);

// Fills into with the file's bytes from offset: 0, or the errno of the
// failure (EIO where the file ends first).
int ReadBytesAt(const PageFile& file, int64_t offset, std::span<uint8_t> into);

// Ranges in order of offset, none overlapping, joined where they lie closer
// than a chunk: a write of runs far apart reads only the stretches near them.
std::vector<ByteRange> JoinNear(const std::vector<ByteRange>& ranges);

// "read at 0x1F000": the place of a failed operation on a range, for messages.
std::string RangePlace(std::string_view operation, int64_t offset);

}  // namespace quor
