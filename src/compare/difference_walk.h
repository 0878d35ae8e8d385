#pragma once
// The walk through the edited file and the compared file side by side, in
// blocks, for a byte that differs or agrees. The edited file is seen as the page
// in memory shows it (its unsaved edits count); a byte past the compared file's
// end differs. Only where either file has data is read.
#include <cstddef>
#include <cstdint>

#include "compare/data_extents.h"
#include "core/editor.h"

namespace quor {

// How much of each file one read takes: two blocks, one search block's memory.
// Tests pass small blocks to put their edges anywhere.
inline constexpr size_t kCompareBlockBytes = size_t{512} << 10;

struct WalkEnd {
  enum class Kind { kFound, kNone, kStopped };
  Kind What;
  // Found: the byte. Stopped (ESC typed meanwhile): forward, every byte before
  // it has been looked at; backward, every byte from it on.
  int64_t Offset = 0;
};

class DifferenceWalk {
 public:
  explicit DifferenceWalk(Editor& ed, size_t blockBytes = kCompareBlockBytes);
  ~DifferenceWalk();
  DifferenceWalk(const DifferenceWalk&) = delete;
  DifferenceWalk& operator=(const DifferenceWalk&) = delete;

  // The first byte at or after `from` that differs from the compared file's
  // (differ) or is equal to it (!differ).
  WalkEnd Forward(int64_t from, bool differ);
  // The last such byte below `below`.
  WalkEnd Backward(int64_t below, bool differ);

 private:
  // Reads [from, to) of both files into the blocks; gives how many bytes of
  // both came. A file found shorter than it was moves the ends in.
  size_t ReadBoth(int64_t from, int64_t to);
  bool StopWanted(int64_t reached);

  Editor& ed_;
  size_t block_;
  uint8_t* file_ = nullptr;
  uint8_t* other_ = nullptr;
  int64_t fileEnd_;  // the edited file's bytes that can be looked at
  int64_t common_;   // the bytes both files have; the edited file's after them differ
  DataExtents extents_;
};

// Where Ctrl-N goes: the first byte of the next run of differing bytes that
// begins after `cursor`.
WalkEnd NextRunStart(DifferenceWalk& walk, const EditorState& s, int64_t cursor);
// Where Ctrl-R goes: the first byte of the nearest run that begins before `cursor`.
WalkEnd PreviousRunStart(DifferenceWalk& walk, int64_t cursor);

}  // namespace quor
