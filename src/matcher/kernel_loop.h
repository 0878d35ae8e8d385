// SPDX-License-Identifier: MIT
#pragma once
// The vector filter: at each start, the two fixed bytes of the pattern are
// compared for a whole vector of starts at once; only where both are equal is
// the whole text compared. V gives the vector: its width, a byte repeated
// across it, the lanes where both bytes are equal (Both, as Hits), Or, whether
// no lane is set (None), and the bit mask of the set lanes (Bits).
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

inline int LowestBit(unsigned bits) { return __builtin_ctz(bits); }
inline int LowestBit(unsigned long long bits) { return __builtin_ctzll(bits); }
inline int HighestBit(unsigned bits) { return 31 - __builtin_clz(bits); }
inline int HighestBit(unsigned long long bits) { return 63 - __builtin_clzll(bits); }

// Where both bytes are equal at the vector of starts from `at`.
template <typename V>
typename V::Bits HitsAt(const Pattern& p, const uint8_t* at, typename V::Vec first, typename V::Vec second) {
  return V::Mask(V::Both(at + p.First, at + p.Second, first, second));
}

// Whether both bytes are equal anywhere in the four vectors of starts from
// `at`: false, the usual case, with one test. What it finds is worked out again
// vector by vector, so that the loop keeps nothing in memory.
template <typename V>
bool AnyOfFourAt(const Pattern& p, const uint8_t* at, typename V::Vec first, typename V::Vec second) {
  const auto both = [&](size_t k) {
    const uint8_t* from = at + k * V::kWidth;
    return V::Both(from + p.First, from + p.Second, first, second);
  };
  return !V::None(V::Or(V::Or(both(0), both(1)), V::Or(both(2), both(3))));
}

// Four vectors of starts a step: a candidate is rare, and the loop then costs
// little more than the loads.
template <typename V>
Scan Forward(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  using Vec = typename V::Vec;
  constexpr size_t kW = V::kWidth, kStep = 4 * kW;
  const Vec first = V::Repeat(p.Bytes[p.First]);
  const Vec second = V::Repeat(p.Bytes[p.Second]);
  size_t work = 0;
  size_t k = 0;
  // Looks at the vector from `at` in full; a match found there ends the scan.
  const auto vector = [&](size_t at, typename V::Bits hits, Scan& found) {
    while (hits != 0) {
      const size_t start = at + static_cast<size_t>(LowestBit(hits));
      work += p.Length;
      if (MatchesAt(p, data + start)) {
        found = Scan{start, start, work};
        return true;
      }
      hits &= hits - 1;
    }
    return false;
  };
  Scan found{};
  for (; k + kStep <= starts; k += kStep) {
    if (work >= budget && k > 0) return Scan{kNone, k, work};
    work += kStep;
    if (!AnyOfFourAt<V>(p, data + k, first, second)) continue;
    for (size_t v = 0; v < 4; ++v) {
      const size_t at = k + v * kW;
      if (vector(at, HitsAt<V>(p, data + at, first, second), found)) return found;
    }
  }
  for (; k + kW <= starts; k += kW) {
    work += kW;
    if (vector(k, HitsAt<V>(p, data + k, first, second), found)) return found;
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
  using Vec = typename V::Vec;
  constexpr size_t kW = V::kWidth, kStep = 4 * kW;
  const Vec first = V::Repeat(p.Bytes[p.First]);
  const Vec second = V::Repeat(p.Bytes[p.Second]);
  size_t work = 0;
  size_t k = starts;  // every start from k on has been looked at
  // The vector from `at`, its last candidate first.
  const auto vector = [&](size_t at, typename V::Bits hits, Scan& found) {
    while (hits != 0) {
      const int bit = HighestBit(hits);
      const size_t start = at + static_cast<size_t>(bit);
      work += p.Length;
      if (MatchesAt(p, data + start)) {
        found = Scan{start, start, work};
        return true;
      }
      hits &= ~(typename V::Bits{1} << bit);
    }
    return false;
  };
  Scan found{};
  while (k >= kStep) {
    if (work >= budget && k < starts) return Scan{kNone, k, work};
    k -= kStep;
    work += kStep;
    if (!AnyOfFourAt<V>(p, data + k, first, second)) continue;
    for (size_t v = 4; v-- > 0;) {
      const size_t at = k + v * kW;
      if (vector(at, HitsAt<V>(p, data + at, first, second), found)) return found;
    }
  }
  while (k >= kW) {
    k -= kW;
    work += kW;
    if (vector(k, HitsAt<V>(p, data + k, first, second), found)) return found;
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
