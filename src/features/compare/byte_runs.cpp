// SPDX-License-Identifier: MIT
#include "features/compare/byte_runs.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quor {
namespace {

constexpr size_t kWord = sizeof(uint64_t);
// memcmp says only whether a stretch differs, so it is asked about stretches
// short enough for the word loop to find the place quickly.
constexpr size_t kStretch = 4096;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

uint64_t Load(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, kWord);
  return word;
}

// The top bit of each byte of the result is set where a and b differ (agree)
// and no other bit is: exact for every byte, unlike the borrow trick.
uint64_t DifferingBytes(const uint8_t* a, const uint8_t* b) {
  const uint64_t x = Load(a) ^ Load(b);
  return (((x & kLow7) + kLow7) | x) & ~kLow7;
}
uint64_t AgreeingBytes(const uint8_t* a, const uint8_t* b) { return DifferingBytes(a, b) ^ ~kLow7; }

// The index within the word of its first (last) flagged byte in memory order.
size_t FirstFlagged(uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<size_t>(std::countr_zero(flags)) / 8;
  return static_cast<size_t>(std::countl_zero(flags)) / 8;
}
size_t LastFlagged(uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) return 7 - static_cast<size_t>(std::countl_zero(flags)) / 8;
  return 7 - static_cast<size_t>(std::countr_zero(flags)) / 8;
}

template <typename Flags>
size_t FirstFlaggedIn(const uint8_t* a, const uint8_t* b, size_t from, size_t to, Flags flags, bool agree) {
  size_t i = from;
  for (; i + kWord <= to; i += kWord) {
    if (const uint64_t f = flags(a + i, b + i)) return i + FirstFlagged(f);
  }
  for (; i < to; ++i) {
    if ((a[i] == b[i]) == agree) return i;
  }
  return to;
}

// Searches [from, to) from its end; gives `none` when no byte is flagged.
template <typename Flags>
size_t LastFlaggedIn(const uint8_t* a, const uint8_t* b, size_t from, size_t to, Flags flags, bool agree,
                     size_t none) {
  size_t i = to;
  for (; i >= from + kWord; i -= kWord) {
    if (const uint64_t f = flags(a + i - kWord, b + i - kWord)) return i - kWord + LastFlagged(f);
  }
  while (i > from) {
    --i;
    if ((a[i] == b[i]) == agree) return i;
  }
  return none;
}

}  // namespace

size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t from = 0; from < n; from += kStretch) {
    const size_t to = std::min(n, from + kStretch);
    if (std::memcmp(a + from, b + from, to - from) != 0) return FirstFlaggedIn(a, b, from, to, DifferingBytes, false);
  }
  return n;
}

size_t FirstAgreement(const uint8_t* a, const uint8_t* b, size_t n) {
  return FirstFlaggedIn(a, b, 0, n, AgreeingBytes, true);
}

size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t to = n; to > 0;) {
    const size_t from = to > kStretch ? to - kStretch : 0;
    if (std::memcmp(a + from, b + from, to - from) != 0) return LastFlaggedIn(a, b, from, to, DifferingBytes, false, n);
    to = from;
  }
  return n;
}

size_t LastAgreement(const uint8_t* a, const uint8_t* b, size_t n) {
  return LastFlaggedIn(a, b, 0, n, AgreeingBytes, true, n);
}

}  // namespace quor
