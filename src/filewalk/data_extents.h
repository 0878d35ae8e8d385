// SPDX-License-Identifier: MIT
#pragma once
// The starts worth a look in a walk over the file that looks at `reach` + 1
// bytes from each start (a search text's length), when a look at nothing but
// zeros can find nothing: a hole of a sparse file reads as zeros, so such a
// start needs one of its bytes in a data extent. The file system says where
// those are (lseek with SEEK_DATA and SEEK_HOLE).
#include <cstdint>
#include <optional>

namespace quor {

// Starts from Begin up to, not including, End.
struct StartRun {
  int64_t Begin;
  int64_t End;
};

class DataExtents {
 public:
  // All starts count without skipHoles (a look that zeros can satisfy, such as
  // an all-zero text), for anything but a regular file, and wherever the file
  // system cannot say where its holes are.
  DataExtents(int fd, int64_t reach, bool skipHoles);

  // The first run of starts at or after `from` that may hold a match, cut at `limit`.
  std::optional<StartRun> From(int64_t from, int64_t limit);
  // The last run of starts below `below` that may hold a match, at least `span`
  // long where the file has data throughout: while each run lies in data, the
  // next may be twice as long, so that a dense file costs few calls.
  std::optional<StartRun> Before(int64_t below, int64_t span);

 private:
  std::optional<int64_t> DataFrom(int64_t offset);
  int64_t HoleFrom(int64_t offset);
  std::optional<int64_t> LastDataBefore(int64_t limit);

  int fd_;
  int64_t reach_;  // how far a look reaches past its start
  bool holes_;     // whether to ask the file system
  int64_t grown_ = 0;  // how long Before's runs may be, having found data throughout
};

}  // namespace quor
