// SPDX-License-Identifier: MIT
#include "screen/comparison_tail.h"

#include "core/comparison.h"
#include "screen/writers.h"

namespace quor {

// Formats the compared file's byte and the page's difference count; the dashes past OtherLength
// are as wide as the digits, so the count keeps its place.
std::string ComparisonTail(const EditorState& s) {
  if (!s.Comparing) return {};
  const int at = s.CursorOffset;
  const uint8_t other = s.OtherPage[static_cast<size_t>(at)];
  const std::string byte = at < s.OtherLength ? HexString(other, 2) + " " + DecimalString(other, 3) : "-- ---";
  return "vs " + byte + "  " + DecimalString(DifferencesOnPage(s), 3) + " diff";
}

}  // namespace quor
