#pragma once
// Where a match of the search text can start in the file. A hole of a sparse file
// reads as zeros, so when the text holds a byte other than 0, a start is worth a
// look only when one of the text's n bytes from it lies in a data extent; the
// file system says where those are (lseek with SEEK_DATA and SEEK_HOLE).
#include <cstdint>
#include <optional>
#include <string_view>

namespace quor {

// Starts from Begin up to, not including, End.
struct StartRun {
  int64_t Begin;
  int64_t End;
};

class MatchStarts {
 public:
  // All starts count for an all-zero text, for anything but a regular file, and
  // wherever the file system cannot say where its holes are.
  MatchStarts(int fd, std::string_view text);

  // The first run of starts at or after `from` that may hold a match, cut at `limit`.
  std::optional<StartRun> From(int64_t from, int64_t limit);
  // The last run of starts below `below` that may hold a match, at most `span` long.
  std::optional<StartRun> Before(int64_t below, int64_t span);

 private:
  std::optional<int64_t> DataFrom(int64_t offset);
  int64_t HoleFrom(int64_t offset);
  std::optional<int64_t> LastDataBefore(int64_t limit);

  int fd_;
  int64_t reach_;  // n - 1: how far a match reaches past its start
  bool holes_;     // whether to ask the file system
};

}  // namespace quor
