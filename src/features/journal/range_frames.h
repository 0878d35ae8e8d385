// SPDX-License-Identifier: MIT
#pragma once
// The runs of a range write as the journal keeps them, in its record or in an
// undo file of their own: each run's offset, its bytes from before (or a mark
// that they were all zeros) and its new bytes (left out for a fill, whose
// pattern gives them), with a checksum, so that a run torn by a crash shows
// for what it is. Read back without holding them: an index of the runs, and
// their bytes on demand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/range_source.h"
#include "core/refusal.h"
#include "features/journal/journal_record.h"

namespace quor {

// The bytes of one run, as kept; keepAfter false leaves the new bytes to the pattern.
std::string EncodeFrame(const WriteFrame& frame, bool keepAfter);
// What a run of count bytes takes at most: for the most a range's undo can need.
inline constexpr size_t kFrameHead = 21;

struct FrameRef {
  int64_t Offset = 0;
  uint32_t Count = 0;
  bool ZeroBefore = false;  // its bytes from before were all zeros, and are not kept
  bool KeptAfter = false;
  uint64_t At = 0;  // where its kept bytes begin in the record's frames or the undo file
  int64_t End() const { return Offset + Count; }
};

class RangeFrames {
 public:
  // The runs of record (a kRange) from its own bytes, or from its undo file
  // opened as undoFd. A run torn at the end of the file was never made
  // durable, so none of its bytes were written: it is left out. A damaged run
  // before others is a refusal.
  Refusal Load(const JournalRecord& record, int undoFd);

  // The runs, by offset; they never overlap.
  const std::vector<FrameRef>& Runs() const { return runs_; }
  // The first run that ends after offset.
  size_t FirstEndingAfter(int64_t offset) const;

  // count bytes of the run from `from` (an offset of the file) on: those from
  // before, and the new ones. 0 or an errno.
  int Before(const FrameRef& run, int64_t from, size_t count, uint8_t* out) const;
  int After(const FrameRef& run, int64_t from, size_t count, uint8_t* out) const;

 private:
  int Read(uint64_t at, size_t count, uint8_t* out) const;

  const JournalRecord* record_ = nullptr;
  int fd_ = -1;
  std::vector<FrameRef> runs_;
};

// The new byte of a fill at file offset `at`.
uint8_t PatternByte(const JournalRecord& record, int64_t at);
// Its count new bytes from file offset `from` on.
void PatternBytes(const JournalRecord& record, int64_t from, size_t count, uint8_t* out);

}  // namespace quor
