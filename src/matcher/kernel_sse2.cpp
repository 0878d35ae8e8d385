// SPDX-License-Identifier: MIT
// SSE2 is part of every x86-64 processor.
#if defined(__x86_64__)
#include <emmintrin.h>

#include "matcher/kernel_loop.h"

namespace quor::kernel {
namespace {

struct Sse2 {
  using Vec = __m128i;
  static constexpr size_t kWidth = 16;
  static Vec Repeat(uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static Vec Both(const uint8_t* a, const uint8_t* b, Vec first, Vec second) {
    const Vec x = _mm_loadu_si128(reinterpret_cast<const Vec*>(a));
    const Vec y = _mm_loadu_si128(reinterpret_cast<const Vec*>(b));
    return _mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, second));
  }
  static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
  static bool None(Vec v) { return _mm_movemask_epi8(v) == 0; }
  static unsigned Mask(Vec v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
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
