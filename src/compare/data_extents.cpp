#include "compare/data_extents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace quor {
namespace {

constexpr int64_t kUnknown = std::numeric_limits<int64_t>::max();
// The first look below a point spans this much; each empty look doubles it, so
// that a long hole costs a few calls.
constexpr int64_t kFirstLook = int64_t{1} << 20;
constexpr int64_t kLargestLook = int64_t{1} << 61;

bool IsRegularFile(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// A call that fails for any other reason than the end of the file turns the
// holes of that file off: its bytes all count as data then, which costs time
// but misses nothing.
std::optional<int64_t> DataExtents::One::DataFrom(int64_t from) {
  if (!Holes) return from;
  const off_t data = ::lseek(Fd, static_cast<off_t>(from), SEEK_DATA);
  if (data >= 0) return static_cast<int64_t>(data);
  if (errno == ENXIO) return std::nullopt;
  Holes = false;
  return from;
}

int64_t DataExtents::One::HoleFrom(int64_t from) {
  if (!Holes) return kUnknown;
  const off_t hole = ::lseek(Fd, static_cast<off_t>(from), SEEK_HOLE);
  if (hole >= 0) return static_cast<int64_t>(hole);
  if (errno == ENXIO) return from;
  Holes = false;
  return kUnknown;
}

DataExtents::DataExtents(int fileFd, int otherFd, int64_t alsoFrom, int64_t alsoTo)
    : files_{{fileFd, IsRegularFile(fileFd)}, {otherFd, IsRegularFile(otherFd)}},
      alsoFrom_(alsoFrom),
      alsoTo_(alsoTo) {}

std::optional<int64_t> DataExtents::DataFrom(int64_t from) {
  std::optional<int64_t> first;
  const auto take = [&](std::optional<int64_t> data) {
    if (data && (!first || *data < *first)) first = data;
  };
  for (One& file : files_) take(file.DataFrom(from));
  if (alsoTo_ > from) take(std::max(from, alsoFrom_));
  return first;
}

int64_t DataExtents::HoleFrom(int64_t from) {
  // Each file's next hole from here; where one has data, look again from its hole.
  for (int64_t at = from;;) {
    int64_t next = at;
    for (One& file : files_) next = std::max(next, file.HoleFrom(at));
    if (at >= alsoFrom_ && at < alsoTo_) next = std::max(next, alsoTo_);
    if (next == at || next == kUnknown) return next;
    at = next;
  }
}

// The file system answers only forward (the next data, the next hole), so the
// look goes down in growing steps until it finds data, then forward to its end.
std::optional<int64_t> DataExtents::LastDataEnd(int64_t below) {
  int64_t top = below;  // nothing of [top, below) is data
  for (int64_t look = kFirstLook;; look = std::min(look * 2, kLargestLook)) {
    const int64_t low = top > look ? top - look : 0;
    std::optional<int64_t> data = DataFrom(low);
    while (data && *data < top) {
      const int64_t hole = HoleFrom(*data);
      if (hole >= top) return top;
      data = DataFrom(hole);
      if (!data || *data >= top) return hole;
    }
    if (low == 0) return std::nullopt;
    top = low;
  }
}

}  // namespace quor
