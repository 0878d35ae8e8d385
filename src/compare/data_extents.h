#pragma once
// Where two files may hold bytes other than zero. A hole reads as zeros, so where
// both have one they agree, and a walk for differences reads only the rest: the
// union of their data extents (lseek with SEEK_DATA and SEEK_HOLE), and one
// stretch given besides (the page in memory, whose edits the files do not hold).
#include <cstdint>
#include <optional>

namespace quor {

class DataExtents {
 public:
  // A file that is not regular, or whose file system cannot say where its holes
  // are, counts as data throughout.
  DataExtents(int fileFd, int otherFd, int64_t alsoFrom, int64_t alsoTo);

  // The first offset at or after `from` that may hold data in either file;
  // nothing when both are holes from there to their ends.
  std::optional<int64_t> DataFrom(int64_t from);
  // The first offset at or after `from` where both files are in a hole (their
  // ends count as holes); INT64_MAX when that cannot be known.
  int64_t HoleFrom(int64_t from);
  // The end of the last data below `below`: the offset after the last byte
  // below it that may hold data; nothing when there is none.
  std::optional<int64_t> LastDataEnd(int64_t below);

 private:
  struct One {
    int Fd;
    bool Holes;  // whether to ask the file system
    std::optional<int64_t> DataFrom(int64_t from);
    int64_t HoleFrom(int64_t from);
  };
  One files_[2];
  int64_t alsoFrom_, alsoTo_;
};

}  // namespace quor
