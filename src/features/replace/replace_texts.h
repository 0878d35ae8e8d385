// SPDX-License-Identifier: MIT
#pragma once
// What a replace looks for and what it puts there, as long as each other: the
// bytes found (?? for any byte after Ctrl-Q H) and the bytes written (?? keeps
// the byte found there).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "matcher/matcher.h"

namespace quor {

struct ReplaceTexts {
  std::string From;
  std::vector<bool> FromAny;  // empty, or true where a byte was typed as ??
  std::string With;
  std::vector<bool> WithAny;
  bool Hex = false;  // typed as hex, so that messages show them so

  size_t Length() const { return From.size(); }
  // Byte k of the replacement over `found`, the byte of the match there.
  uint8_t ByteOver(size_t k, uint8_t found) const {
    return k < WithAny.size() && WithAny[k] ? found : static_cast<uint8_t>(With[k]);
  }
};

// Replaces the matches in `bytes` left to right, none overlapping another and
// each searched for after the last one replaced, the way sed and Python's
// bytes.replace do: only matches wholly inside count. Gives how many.
size_t ReplaceWithin(const Matcher& matcher, const ReplaceTexts& texts, std::span<uint8_t> bytes);

// The first non-overlapping match at or after `at`, each as Matcher finds them,
// over `starts` starts of data (which holds starts + Length() - 1 bytes);
// nothing when none.
std::optional<size_t> FirstFrom(const Matcher& matcher, const uint8_t* data, size_t at, size_t starts);

}  // namespace quor
