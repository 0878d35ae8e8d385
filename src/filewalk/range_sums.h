// SPDX-License-Identifier: MIT
#pragma once
// The sums of a range of the file, in one walk over it (holes taken as zeros,
// the page in memory laid over the file). Each digest asked for runs on a
// thread of its own, the other sums together on one more, all fed the same
// pieces: the walk takes about as long as its slowest sum alone.
#include <cstdint>
#include <string>
#include <vector>

#include "checksum/sum_accumulator.h"
#include "checksum/sum_kind.h"
#include "core/editor.h"
#include "filewalk/range_walk.h"

namespace quor {

class RangeSums {
 public:
  RangeWalk Walk;  // how the walk ended; the sums mean something only when it is kDone

  bool Has(Sum sum) const { return Of(sum).Has(sum); }
  const std::vector<uint8_t>& Bytes(Sum sum) const { return Of(sum).Bytes(sum); }
  std::string Hex(Sum sum) const { return Of(sum).Hex(sum); }
  uint64_t Number(Sum sum) const { return Of(sum).Number(sum); }
  // Why a sum asked for is missing; empty when none is.
  std::string Missing() const;

 private:
  friend RangeSums SumRange(Editor& ed, ByteRange range, SumSet wanted);
  const SumResults& Of(Sum sum) const;
  std::vector<SumResults> parts_;
};

RangeSums SumRange(Editor& ed, ByteRange range, SumSet wanted);

}  // namespace quor
