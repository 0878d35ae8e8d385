// SPDX-License-Identifier: MIT
// SSE2 is part of every x86-64 processor.
#if defined(__x86_64__)
#include <emmintrin.h>

#include "matcher/kernel_loop.h"

namespace quor::kernel {
namespace {

// Supplies the 16-byte SSE2 operations that the Forward and Backward loop templates are
// instantiated with; the two functions at the end only choose the direction and pass arguments and
// result straight through.
struct Sse2 {
  using Vec = __m128i;
  using Hits = Vec;
  using Bits = unsigned;
  static constexpr size_t kWidth = 16;
  static Vec Repeat(uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static Hits Both(const uint8_t* a, const uint8_t* b, Vec first, Vec second) {
    // Unaligned loads, since a start can fall on any address; each reads 16 whole bytes.
    const Vec x = _mm_loadu_si128(reinterpret_cast<const Vec*>(a));
    const Vec y = _mm_loadu_si128(reinterpret_cast<const Vec*>(b));
    return _mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, second));
  }
  static Hits Or(Hits a, Hits b) { return _mm_or_si128(a, b); }
  static bool None(Hits v) { return _mm_movemask_epi8(v) == 0; }
  // Bit k is the top bit of lane k: hits in lanes 0 and 3 give 9.
  static Bits Mask(Hits v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
};

}  // namespace

Scan ForwardSse2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  return Forward<Sse2>(p, data, starts, budget);
}
Scan BackwardSse2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  return Backward<Sse2>(p, data, starts, budget);
}

}  // namespace quor::kernel
#endif
