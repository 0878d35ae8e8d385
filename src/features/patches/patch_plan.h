// SPDX-License-Identifier: MIT
#pragma once
// What a command without a terminal (--set, --apply) is to write: the bytes at
// their offsets, one value for each byte, and the bytes that must be found
// first (--expect). It is written as one range, the stretch from its first
// byte to its last, whose bytes between its records stay as they are; where
// the records lie far apart, only the stretches near them are read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/range_source.h"
#include "patchfile/patch_record.h"

namespace quor {

class PatchPlan {
 public:
  // Records in their patch's order: where two overlap, the later one's bytes stand.
  PatchPlan(const std::vector<PatchRecord>& writes, std::vector<PatchRecord> expects);

  // The writes, in order of offset, none overlapping another or next to it.
  const std::vector<PatchRecord>& Writes() const { return writes_; }
  const std::vector<PatchRecord>& Expects() const { return expects_; }
  // From the first byte written to the last; a range of no bytes when there are none.
  ByteRange Extent() const;
  // The stretches of the extent that hold the writes, in order: records
  // closer than a read's chunk share one.
  std::vector<ByteRange> Stretches() const;
  // The bytes written, counted once.
  int64_t Bytes() const;

  // The first --expect that the file's bytes (read by read) do not meet:
  // "at 0x1F400: expected 74 05, found 75 05"; nothing when all are met.
  std::optional<std::string> UnmetExpect(const ReadBytes& read) const;
  // The writes as runs of the file's bytes before (read by read) and after them.
  std::optional<std::vector<ChangeRun>> Runs(const ReadBytes& read, std::string& why) const;

 private:
  std::vector<PatchRecord> writes_;
  std::vector<PatchRecord> expects_;
};

// The plan as the range writer's source: the bytes of the writes over those of
// the file, and, where a piece holds an --expect's bytes, the bytes found there
// under the write turn must be those expected still, or the write stops.
class PlanSource : public RangeSource {
 public:
  explicit PlanSource(const PatchPlan& plan) : plan_(plan), stretches_(plan.Stretches()) {}
  SourceRead NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const override;
  // Only the stretches near the bytes given are read: a patch at both ends of
  // a disk does not read what lies between.
  std::optional<ByteRange> NextChange(int64_t from, int64_t end) const override;

 private:
  const PatchPlan& plan_;
  std::vector<ByteRange> stretches_;
};

}  // namespace quor
