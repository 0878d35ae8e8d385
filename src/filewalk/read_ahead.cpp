// SPDX-License-Identifier: MIT
#include "filewalk/read_ahead.h"

#include <fcntl.h>

#include <algorithm>
#include <utility>

namespace quor {
namespace {

// How far ahead of the next piece the walk keeps asked for, and how much it
// asks for at once.
constexpr int64_t kAhead = int64_t{16} << 20;
constexpr int64_t kAsk = int64_t{4} << 20;

}  // namespace

ReadAhead::ReadAhead(std::vector<int> files, bool forward) : files_(std::move(files)), forward_(forward) {
  if (!forward_) return;
  for (const int fd : files_) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

ReadAhead::~ReadAhead() {
  if (!forward_) return;
  // The page loads that follow read one page at a time, wherever the user goes.
  for (const int fd : files_) ::posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL);
}

std::optional<StartRun> ReadAhead::Due(int64_t next, const StartRun& run) {
  if (!cold_) return std::nullopt;
  if (forward_) {
    // Asked for up to here at least; a new run (after a hole) begins afresh.
    const int64_t from = std::max({asked_.value_or(next), next, run.Begin});
    if (from >= run.End || from >= next + kAhead) return std::nullopt;
    const StartRun bytes{from, std::min(run.End, from + kAsk)};
    asked_ = bytes.End;
    return bytes;
  }
  const int64_t to = std::min({asked_.value_or(next), next, run.End});
  if (to <= run.Begin || to <= next - kAhead) return std::nullopt;
  const StartRun bytes{std::max(run.Begin, to - kAsk), to};
  asked_ = bytes.Begin;
  return bytes;
}

void ReadAhead::Ask(const StartRun& bytes) const {
  for (const int fd : files_) ::posix_fadvise(fd, bytes.Begin, bytes.End - bytes.Begin, POSIX_FADV_WILLNEED);
}

}  // namespace quor
