// SPDX-License-Identifier: MIT
#include "filewalk/range_walk.h"

#include <algorithm>
#include <chrono>

#include "filewalk/data_extents.h"
#include "filewalk/file_bytes.h"
#include "filewalk/walk_progress.h"

namespace quor {
namespace {

// Visits a range from front to back, handing over file bytes in pieces and holes as counts of
// zeros. Run asks for the next stretch of data, sends the gap before it to Hole and the stretch
// itself to Data, and Hole cuts the loaded page out of the gap. After each visit Reached shows the
// progress and takes ESC. Whatever ends the walk early goes through End, which sets the outcome
// and over_, and the loops stop on that flag.
class Walker {
 public:
  Walker(Editor& ed, const RangeVisitor& visit)
      : ed_(ed),
        visit_(visit),
        bytes_(ed),
        extents_(ed.File.Descriptor(), 0, true),
        buffer_(1, ReadRoom(kRangeWalkPiece)),
        began_(std::chrono::steady_clock::now()),
        pageStart_(ed.State.LoadedPage >= 0 ? ed.State.LoadedPage * PAGE_SIZE : 0),
        pageEnd_(ed.State.LoadedPage >= 0 ? pageStart_ + ed.State.PageLength : 0) {}

  RangeWalk Run(ByteRange range) {
    range_ = range;
    const int64_t end = range.Offset + range.Length;
    for (int64_t at = range.Offset; at < end && !over_;) {
      const std::optional<StartRun> data = extents_.From(at, end);
      // With no more data before the end, the rest of the range is one hole.
      const int64_t holeEnd = data ? data->Begin : end;
      if (at < holeEnd) {
        Hole(at, holeEnd);
        at = holeEnd;
      } else {
        Data(at, data->End);
        at = data->End;
      }
    }
    return outcome_;
  }

 private:
  // The page in memory is data, in a hole or not: its bytes may have been typed.
  void Hole(int64_t from, int64_t to) {
    // Clamping cuts the page to the hole: for a hole 100 to 500 and a page 200 to 300, the visitor
    // gets 100 zeros, 100 bytes and 200 zeros. A page outside the hole, or none loaded (both edges
    // 0), collapses to an empty span, and the whole hole is zeros.
    const int64_t pageFrom = std::clamp(pageStart_, from, to), pageTo = std::clamp(pageEnd_, from, to);
    if (pageFrom >= pageTo) return Zeros(from, to);
    Zeros(from, pageFrom);
    Data(pageFrom, pageTo);
    Zeros(pageTo, to);
  }

  void Zeros(int64_t from, int64_t to) {
    // Hole makes its calls without looking at over_, so the check here keeps the zeros after the
    // page from being visited, and from replacing the outcome, once the walk has ended.
    if (over_ || from >= to) return;
    if (!visit_.Zeros(static_cast<uint64_t>(to - from))) return End(RangeWalk::Kind::kRefused, from);
    Reached(to);
  }

  void Data(int64_t from, int64_t to) {
    for (int64_t at = from; at < to && !over_;) {
      const auto count = static_cast<size_t>(std::min<int64_t>(to - at, kRangeWalkPiece));
      const FileRead read = bytes_.Read(at, count, buffer_.For(0));
      if (read.Error != 0) return End(RangeWalk::Kind::kFailed, read.ErrorAt, read.Error);
      // A short read without an error means the file ends there; the bytes that were read are not
      // handed to the visitor.
      if (read.Size < count) return End(RangeWalk::Kind::kShrunk, at + static_cast<int64_t>(read.Size));
      if (!visit_.Bytes({read.Data, read.Size})) return End(RangeWalk::Kind::kRefused, at);
      CountWork(static_cast<int64_t>(read.Size));
      at += static_cast<int64_t>(count);
      Reached(at);
    }
  }

  void Reached(int64_t at) {
    if (over_) return;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - began_;
    const WalkProgress progress{at, at - range_.Offset, range_.Length, seconds.count()};
    // The piece before this point has been visited already, so ESC after the last piece still
    // gives kStopped, with At at the range's end.
    if (ShowProgressAndTakeEsc(ed_, progress)) End(RangeWalk::Kind::kStopped, at);
  }

  void End(RangeWalk::Kind what, int64_t at, int error = 0) {
    outcome_ = RangeWalk{what, at, error};
    over_ = true;
  }

  Editor& ed_;
  const RangeVisitor& visit_;
  FileBytes bytes_;
  DataExtents extents_;
  WorkerBuffers buffer_;
  const std::chrono::steady_clock::time_point began_;
  const int64_t pageStart_, pageEnd_;
  ByteRange range_{};
  RangeWalk outcome_;
  bool over_ = false;
};

}  // namespace

RangeWalk WalkRange(Editor& ed, ByteRange range, const RangeVisitor& visit) {
  const RangeWalk outcome = Walker(ed, visit).Run(range);
  ed.Ui.WorkEnded();
  return outcome;
}

}  // namespace quor
