// SPDX-License-Identifier: MIT
#pragma once
// The walk through the edited file and the compared file side by side, in
// pieces on several threads, for a byte that differs or agrees. The edited
// file is seen as the page in memory shows it (its unsaved edits count); a byte
// past the compared file's end differs. Only where either file has data is read.
#include <cstddef>
#include <cstdint>

#include "core/editor.h"
#include "features/compare/data_of_either.h"
#include "features/compare/other_file.h"
#include "filewalk/file_bytes.h"
#include "filewalk/piece_walk.h"

namespace quor {

// How many bytes of each file one piece takes: a worker's two buffers together
// fit the buffer it keeps between walks.
inline constexpr size_t kComparePieceBytes = size_t{60} << 10;

struct WalkEnd {
  enum class Kind { kFound, kNone, kStopped };
  Kind What;
  // Found: the byte. Stopped (ESC typed meanwhile): forward, every byte before
  // it has been looked at; backward, every byte from it on.
  int64_t Offset = 0;
};

class DifferenceWalk {
 public:
  DifferenceWalk(Editor& ed, const OtherFile& other);

  // The first byte at or after `from` that differs from the compared file's
  // (differ) or is equal to it (!differ).
  WalkEnd Forward(int64_t from, bool differ);
  // The last such byte below `below`.
  WalkEnd Backward(int64_t below, bool differ);

 private:
  // One walk in pieces through both files.
  WalkEnd FindInPieces(WalkDirection direction, int64_t from, bool differ);
  PieceOutcome Look(const WalkPiece& piece, uint8_t* buffer, bool forward, bool differ) const;

  Editor& ed_;
  size_t piece_;
  size_t otherAt_;  // where a worker's buffer for the other file's bytes begins
  int64_t fileSize_;
  int64_t common_;  // the bytes both files have; the edited file's after them differ
  FileBytes file_, other_;
  DataOfEither data_;
};

// Where Ctrl-N goes: the first byte of the next run of differing bytes that
// begins after `cursor`, which may be inside a run itself.
WalkEnd NextRunStart(DifferenceWalk& walk, bool insideARun, int64_t cursor);
// Where Ctrl-R goes: the first byte of the nearest run that begins before `cursor`.
WalkEnd PreviousRunStart(DifferenceWalk& walk, int64_t cursor);

}  // namespace quor
