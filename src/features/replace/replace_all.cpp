// SPDX-License-Identifier: MIT
#include "features/replace/replace_all.h"

#include <string>

#include "features/replace/match_count.h"
#include "features/replace/replace_source.h"
#include "pagefile/range_write.h"
#include "search/hex_search.h"

namespace quor {
namespace {

// The texts in the journal's listing.
constexpr size_t kLabelText = 24;

std::string TextOf(const std::string& bytes, const std::vector<bool>& any, bool hex) {
  if (hex) return HexPairs(bytes, any, kLabelText);
  return "\"" + bytes.substr(0, kLabelText) + "\"";
}

}  // namespace

// Counts first, then hands the stretches found to a source that supplies the new bytes while
// SaveRange asks and writes. A stopped count ends it before the question, so nothing is written
// for a part of the file.
AllReplaced ReplaceAllFrom(Editor& ed, const ReplaceTexts& texts, int64_t at) {
  const MatchCount count = CountMatches(ed, SearchPattern(texts.From, texts.FromAny), at, 0);
  if (count.Stopped) return {AllReplaced::Kind::kStopped};
  if (count.Count == 0) return {AllReplaced::Kind::kNone};
  ReplaceSource source(ed.File.Descriptor(), texts, count.Stretches);
  const int64_t first = count.Stretches.front().Offset;
  const ByteRange& last = count.Stretches.back();
  // Count is above zero here, so there is a first and a last stretch. With stretches of 3 bytes at
  // 100 and at 9000 the range starts at 100 and is 9000 + 3 - 100 = 8903 long.
  const ByteRange range{first, last.Offset + last.Length - first};
  // The undo keeps the runs that change, both ways, and each run's head.
  int64_t undo = 0;
  for (const ByteRange& stretch : count.Stretches) {
    // Adds 64 bytes for each chunk, and one more for the remainder: a 3-byte stretch, if shorter
    // than a chunk, counts 2 * 3 + 64 = 70.
    undo += 2 * stretch.Length + 64 * (stretch.Length / static_cast<int64_t>(kRangeChunk) + 1);
  }
  const std::string label =
      "replace " + TextOf(texts.From, texts.FromAny, texts.Hex) + " with " + TextOf(texts.With, texts.WithAny, texts.Hex);
  switch (SaveRange(ed, {range, &source, "Replace all " + std::to_string(count.Count) + " from here? Y/N:", label, undo})) {
    // The number reported is what the source replaced, not the count made before the question.
    case RangeSaveOutcome::kWritten: return {AllReplaced::Kind::kWritten, source.Replaced()};
    case RangeSaveOutcome::kCancelled: return {AllReplaced::Kind::kCancelled};
    default: return {AllReplaced::Kind::kNotWritten};
  }
}

}  // namespace quor
