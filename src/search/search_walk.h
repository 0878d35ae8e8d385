// SPDX-License-Identifier: MIT
#pragma once
// The search as the user's own page moves take it: byte by byte through the
// pages and GoToPage, with the save question for every changed page it leaves.
#include "core/editor.h"
#include "filewalk/piece_walk.h"

namespace quor {

// Which way a search goes through the file.
enum class SearchPath {
  // Byte by byte through the pages to its end, as the user's own page moves take it.
  kThroughPages,
  // The same while the page in memory holds changes; from the first page
  // without, the block search in pieces, which ends the same (F7, F8 and Shift-F8).
  kInPiecesOnceUnchanged,
};

// Forward it starts on the byte after the cursor and ends on the first byte of
// the first match, or on the last byte of the file. Backward it starts on the
// byte before the cursor and ends on the first byte of the nearest match that
// begins before it, or on byte 0. A search that runs is a jump for Ctrl-O, and
// one that finds nothing says so on row 23.
void SearchWalk(Editor& ed, WalkDirection direction, SearchPath path);

}  // namespace quor
