// SPDX-License-Identifier: MIT
#pragma once
// The matches of the search text from an offset to the end of the file, left
// to right and none overlapping another (as a replace takes them), counted at
// the search's speed: the search's walk in pieces on several threads, each
// piece counting from its own start, and the pieces put together in order
// afterwards, a piece whose first match overlaps the last of the one before
// counted again from where that one ends. Holes of a sparse file are skipped
// where the text cannot match zeros. The page in memory is laid over the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/editor.h"
#include "core/range_source.h"
#include "matcher/search_pattern.h"
#include "search/block_search.h"

namespace quor {

struct MatchCount {
  int64_t Count = 0;
  // ESC stopped the count: the matches are those that begin before StoppedAt.
  bool Stopped = false;
  int64_t StoppedAt = 0;
  // The first offsets, as many as were asked for.
  std::vector<int64_t> Listed;
  // Stretches of the file, in order, that hold every match and nothing but
  // the bytes between matches close to each other.
  std::vector<ByteRange> Stretches;
};

MatchCount CountMatches(Editor& ed, const SearchPattern& pattern, int64_t from, size_t mostListed);

}  // namespace quor
