// SPDX-License-Identifier: MIT
#include "features/replace/replace_texts.h"

namespace quor {
namespace {

// One call's work before the loop goes round: a call never stops without progress.
constexpr size_t kBudget = size_t{1} << 20;

}  // namespace

std::optional<size_t> FirstFrom(const Matcher& matcher, const uint8_t* data, size_t at, size_t starts) {
  while (at < starts) {
    const Matcher::Scan scan = matcher.First(data + at, starts - at, kBudget);
    if (scan.Found) return at + *scan.Found;
    at += scan.Reached;
    if (scan.Reached == 0) break;
  }
  return std::nullopt;
}

size_t ReplaceWithin(const Matcher& matcher, const ReplaceTexts& texts, std::span<uint8_t> bytes) {
  const size_t n = texts.Length();
  if (n == 0 || bytes.size() < n) return 0;
  const size_t starts = bytes.size() - n + 1;
  size_t count = 0;
  for (size_t at = 0; const std::optional<size_t> found = FirstFrom(matcher, bytes.data(), at, starts);) {
    for (size_t k = 0; k < n; ++k) bytes[*found + k] = texts.ByteOver(k, bytes[*found + k]);
    ++count;
    at = *found + n;
  }
  return count;
}

}  // namespace quor
