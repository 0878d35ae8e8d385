// SPDX-License-Identifier: MIT
#pragma once
#include <algorithm>
#include <cstddef>

#include "core/editor.h"
#include "filewalk/file_bytes.h"
#include "filewalk/piece_walk.h"

namespace quor {

// How many starts one piece of the search takes: each worker reads that much
// at a time into a buffer that stays in its core's cache, and the buffers of
// all workers together stay under a megabyte. A piece and the further bytes of
// a text of up to 80 fit the buffer a worker keeps. A walk on one CPU takes
// pieces twice as large: beyond the copy and the scan, what it costs there is
// mostly the reads, and it makes half as many.
inline constexpr size_t kSearchBlockBytes = size_t{120} << 10;
inline constexpr size_t kLoneSearchBlockBytes = size_t{248} << 10;
static_assert(ReadRoom(kSearchBlockBytes + 80) <= kKeptBufferBytes);
static_assert(ReadRoom(kLoneSearchBlockBytes + 80) <= kMostKeptBufferBytes);

// The piece of a search on the CPUs the process may use now.
size_t SearchBlockBytes();

// How a search through the file ended.
enum class SearchEnd { kFound, kNotFound, kStopped };

// Both search the file for the search text (masked bytes included) in pieces on
// as many threads as the walk uses, and skip the holes of a
// sparse file where no match can lie. The page in memory must hold no changes.
// ESC typed meanwhile stops them on the start they have tried last; the position
// field shows how far they have come. A failed read stops the program.

// From the byte after the cursor: the cursor ends on the match, or on the last
// byte of the file when there is none.
SearchEnd SearchRestOfFile(Editor& ed);
// The first start at or after `from` where the search text matches, with the
// page in memory (changes and all) laid over the file, the cursor left where it
// is: a replace walks from match to match with it. kStopped: ESC, At the start
// tried last.
struct SearchFind {
  SearchEnd End = SearchEnd::kNotFound;
  int64_t At = 0;
};
SearchFind FindForwardFrom(Editor& ed, int64_t from);
// From the byte before the cursor back: the cursor ends on the first byte of the
// nearest match that begins before it, or on byte 0 when there is none.
SearchEnd SearchFileBackward(Editor& ed);

// The most work (bytes read, scanned and compared) a search does between two
// looks at the keys, whatever the text: the pieces started between them and
// those still running, each cut short once its budget is spent.
inline constexpr size_t kMostWorkBetweenLooks =
    std::max(kMostPiecesBetweenLooks * 4 * kSearchBlockBytes, kMostPiecesPerRound * 4 * kLoneSearchBlockBytes);

}  // namespace quor
