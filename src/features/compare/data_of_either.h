// SPDX-License-Identifier: MIT
#pragma once
// Where either of two files may hold bytes other than zero. A hole reads as
// zeros, so where both have one they agree, and a walk for differences reads
// only the rest: the union of their data extents, and one stretch given besides
// (the page in memory, whose edits neither file holds).
#include <cstdint>
#include <optional>

#include "filewalk/data_extents.h"
#include "filewalk/piece_walk.h"

namespace quor {

class DataOfEither {
 public:
  // A file that is not regular, or whose file system cannot say where its holes
  // are, counts as data throughout.
  DataOfEither(int fileFd, int otherFd, int64_t alsoFrom, int64_t alsoTo);

  // The first run of offsets at or after `from`, cut at `limit`, that may hold
  // data in either, up to where both are in a hole.
  std::optional<StartRun> From(int64_t from, int64_t limit);
  // The end of the last data below `below` in either: the offset after its last byte.
  std::optional<int64_t> LastDataEnd(int64_t below);

 private:
  std::optional<int64_t> DataFrom(int64_t from, int64_t limit);
  int64_t HoleFrom(int64_t from, int64_t limit);

  DataExtents files_[2];
  int64_t alsoFrom_, alsoTo_;
};

}  // namespace quor
