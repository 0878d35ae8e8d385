// SPDX-License-Identifier: MIT
#include "features/compare/data_of_either.h"

#include <algorithm>
#include <limits>

namespace quor {
namespace {

// Before() looks below a point for at most this many bytes: all of them.
constexpr int64_t kWholeFile = std::numeric_limits<int64_t>::max() / 2;

}  // namespace

// Runs of single offsets (a reach of 0): a file's own data extents.
DataOfEither::DataOfEither(int fileFd, int otherFd, int64_t alsoFrom, int64_t alsoTo)
    : files_{DataExtents(fileFd, 0, true), DataExtents(otherFd, 0, true)}, alsoFrom_(alsoFrom), alsoTo_(alsoTo) {}

std::optional<int64_t> DataOfEither::DataFrom(int64_t from, int64_t limit) {
  std::optional<int64_t> first;
  const auto take = [&](int64_t data) {
    if (data < limit && (!first || data < *first)) first = data;
  };
  for (DataExtents& file : files_) {
    if (const std::optional<StartRun> run = file.From(from, limit)) take(run->Begin);
  }
  if (alsoTo_ > from) take(std::max(from, alsoFrom_));
  return first;
}

int64_t DataOfEither::HoleFrom(int64_t from, int64_t limit) {
  // Where one file has data, look again from where its data ends.
  for (int64_t at = from; at < limit;) {
    int64_t next = at;
    for (DataExtents& file : files_) {
      const std::optional<StartRun> run = file.From(at, limit);
      if (run && run->Begin == at) next = std::max(next, run->End);
    }
    if (at >= alsoFrom_ && at < alsoTo_) next = std::max(next, alsoTo_);
    if (next == at) return at;
    at = next;
  }
  return limit;
}

std::optional<StartRun> DataOfEither::From(int64_t from, int64_t limit) {
  const std::optional<int64_t> data = DataFrom(from, limit);
  if (!data) return std::nullopt;
  // Never an empty run, even if a file changed between the calls: a walk reads
  // what is there, so a byte too many costs nothing but the read.
  return StartRun{*data, std::max(HoleFrom(*data, limit), *data + 1)};
}

std::optional<int64_t> DataOfEither::LastDataEnd(int64_t below) {
  std::optional<int64_t> last;
  const auto take = [&](int64_t end) {
    if (!last || end > *last) last = end;
  };
  for (DataExtents& file : files_) {
    if (const std::optional<StartRun> run = file.Before(below, kWholeFile)) take(run->End);
  }
  if (alsoFrom_ < below && alsoTo_ > alsoFrom_) take(std::min(below, alsoTo_));
  return last;
}

}  // namespace quor
