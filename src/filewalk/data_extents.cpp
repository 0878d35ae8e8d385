// SPDX-License-Identifier: MIT
#include "filewalk/data_extents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quor {
namespace {

// The first look below a point spans this much; each empty look doubles it, so
// that a long hole costs a few calls.
constexpr int64_t kFirstLook = int64_t{1} << 20;
constexpr int64_t kLargestLook = int64_t{1} << 61;
// Before's runs grow to this much at most: a longer one saves no call worth having.
constexpr int64_t kLongestRun = int64_t{256} << 20;

bool IsRegularFile(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

DataExtents::DataExtents(int fd, int64_t reach, bool skipHoles)
    : fd_(fd), reach_(reach), holes_(skipHoles && IsRegularFile(fd)) {}

// A failed call that says nothing about the data turns the holes off for the rest
// of the search: every start counts then, which costs time but misses nothing.
std::optional<int64_t> DataExtents::DataFrom(int64_t offset) {
  const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
  if (data >= 0) return static_cast<int64_t>(data);
  if (errno != ENXIO) holes_ = false;
  return std::nullopt;
}

int64_t DataExtents::HoleFrom(int64_t offset) {
  const off_t hole = ::lseek(fd_, static_cast<off_t>(offset), SEEK_HOLE);
  if (hole < 0) holes_ = false;
  return static_cast<int64_t>(hole);
}

std::optional<StartRun> DataExtents::From(int64_t from, int64_t limit) {
  if (from >= limit) return std::nullopt;
  const StartRun all{from, limit};
  if (!holes_) return all;
  const std::optional<int64_t> data = DataFrom(from);
  if (!holes_) return all;
  if (!data) return std::nullopt;
  const int64_t begin = std::max(from, *data - reach_);
  if (begin >= limit) return std::nullopt;
  // Starts from the hole on need data of a later extent.
  const int64_t hole = HoleFrom(*data);
  if (!holes_) return StartRun{begin, limit};
  return StartRun{begin, std::min(std::max(hole, begin + 1), limit)};
}

std::optional<StartRun> DataExtents::Before(int64_t below, int64_t span) {
  if (below <= 0) return std::nullopt;
  span = std::max(span, grown_);
  const StartRun all{std::max<int64_t>(0, below - span), below};
  if (!holes_) return all;
  // A start below `below` reaches at most reach_ bytes past it.
  const std::optional<int64_t> last = LastDataBefore(below + reach_);
  if (!holes_) return all;
  if (!last) return std::nullopt;
  const int64_t end = std::min(below, *last + 1);
  const int64_t low = std::max<int64_t>(0, end - span);
  const std::optional<int64_t> first = DataFrom(low);
  if (!holes_ || !first) return StartRun{low, end};
  // Data from the run's first byte to its last: the next run may be longer.
  const bool dense = *first <= low && HoleFrom(low) >= end;
  grown_ = dense && holes_ ? std::min(2 * span, kLongestRun) : 0;
  return StartRun{std::clamp(*first - reach_, low, end - 1), end};
}

// The file system answers only forward (the next data, the next hole), so the
// look goes down in growing steps until it finds data, then forward to its last byte.
std::optional<int64_t> DataExtents::LastDataBefore(int64_t limit) {
  int64_t top = limit;  // nothing of [top, limit) is data
  for (int64_t look = kFirstLook;; look = std::min(look * 2, kLargestLook)) {
    const int64_t low = top > look ? top - look : 0;
    std::optional<int64_t> data = DataFrom(low);
    if (!holes_) return limit - 1;
    if (data && *data < top) {
      for (;;) {
        const int64_t hole = HoleFrom(*data);
        if (!holes_ || hole >= top) return top - 1;
        data = DataFrom(hole);
        if (!holes_) return top - 1;
        if (!data || *data >= top) return hole - 1;
      }
    }
    if (low == 0) return std::nullopt;
    top = low;
  }
}

}  // namespace quor
