// SPDX-License-Identifier: MIT
#pragma once
// The vector filter: at each start, the two fixed bytes of the pattern are
// compared for a whole vector of starts at once; only where both are equal is
// the whole text compared. V gives the vector: its width, a byte repeated
// across it, and the bit mask of the starts where both bytes are equal.
// Everything here has internal linkage, so that each instruction set's file
// keeps its own copy.
#include <cstring>

#include "matcher/kernel.h"

namespace quor::kernel {
namespace {

inline bool MatchesAt(const Pattern& p, const uint8_t* at) {
  if (!p.Masked) return std::memcmp(at, p.Bytes, p.Length) == 0;
  for (size_t k = 0; k < p.Length; ++k) {
    if (((at[k] ^ p.Bytes[k]) & p.Care[k]) != 0) return false;
  }
  return true;
}

inline bool AnchorsAt(const Pattern& p, const uint8_t* at) {
  return at[p.First] == p.Bytes[p.First] && at[p.Second] == p.Bytes[p.Second];
}

template <typename V>
Scan Forward(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  const typename V::Vec first = V::Repeat(p.Bytes[p.First]);
  const typename V::Vec second = V::Repeat(p.Bytes[p.Second]);
  size_t work = 0;
  size_t k = 0;
  for (; k + V::kWidth <= starts; k += V::kWidth) {
    if (work >= budget && k > 0) return Scan{kNone, k, work};
    unsigned hits = V::BothEqual(data + k + p.First, data + k + p.Second, first, second);
    work += V::kWidth;
    while (hits != 0) {
      const size_t at = k + static_cast<size_t>(__builtin_ctz(hits));
      work += p.Length;
      if (MatchesAt(p, data + at)) return Scan{at, at, work};
      hits &= hits - 1;
    }
  }
  for (; k < starts; ++k) {
    ++work;
    if (!AnchorsAt(p, data + k)) continue;
    work += p.Length;
    if (MatchesAt(p, data + k)) return Scan{k, k, work};
  }
  return Scan{kNone, starts, work};
}

template <typename V>
Scan Backward(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  const typename V::Vec first = V::Repeat(p.Bytes[p.First]);
  const typename V::Vec second = V::Repeat(p.Bytes[p.Second]);
  size_t work = 0;
  size_t k = starts;
  while (k >= V::kWidth) {
    if (work >= budget && k < starts) return Scan{kNone, k, work};
    k -= V::kWidth;
    unsigned hits = V::BothEqual(data + k + p.First, data + k + p.Second, first, second);
    work += V::kWidth;
    while (hits != 0) {
      const int bit = 31 - __builtin_clz(hits);
      const size_t at = k + static_cast<size_t>(bit);
      work += p.Length;
      if (MatchesAt(p, data + at)) return Scan{at, at, work};
      hits &= ~(1u << bit);
    }
  }
  while (k > 0) {
    --k;
    ++work;
    if (!AnchorsAt(p, data + k)) continue;
    work += p.Length;
    if (MatchesAt(p, data + k)) return Scan{k, k, work};
  }
  return Scan{kNone, 0, work};
}

}  // namespace
}  // namespace quor::kernel
