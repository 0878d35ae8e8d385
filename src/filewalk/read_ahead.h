// SPDX-License-Identifier: MIT
#pragma once
// Reading ahead of a walk through files that are not in the page cache. The
// system reads ahead of sequential reads forward on its own, told that the
// reads are sequential; backward it does not at all, and several threads that
// read pieces side by side look random to it. Once a piece has come slowly
// (from the device, not from memory), the walk asks for the bytes some
// megabytes ahead of its pieces, so that the device always has work queued.
// From memory it does not ask: a question about pages already there costs
// almost as much as reading them.
#include <cstdint>
#include <optional>
#include <vector>

#include "filewalk/data_extents.h"

namespace quor {

class ReadAhead {
 public:
  // The descriptors that the walk reads at the offsets of its pieces.
  ReadAhead(std::vector<int> files, bool forward);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // From the next piece on: the device is slow.
  void Cold() { cold_ = true; }
  // The bytes to ask for now, given where the next piece begins (forward) or
  // ends (backward) within `run`; nothing while the walk reads from memory or
  // has asked far enough ahead already.
  std::optional<StartRun> Due(int64_t next, const StartRun& run);
  // Asks the system to read them, without waiting for it.
  void Ask(const StartRun& bytes) const;

 private:
  std::vector<int> files_;
  bool forward_;
  bool cold_ = false;
  // Forward every byte below it has been asked for, backward every byte from it on.
  std::optional<int64_t> asked_;
};

}  // namespace quor
