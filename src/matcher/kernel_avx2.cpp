// SPDX-License-Identifier: MIT
// Built with -mavx2 (see CMakeLists.txt) and called only on a processor that
// has AVX2. So that no code of this file can stand in for code used elsewhere,
// it uses nothing from the standard library's headers but memcmp: an inline
// function instantiated here would be built for AVX2 and might be the one
// copy the linker keeps.
#if defined(__AVX2__)
#include <immintrin.h>

#include "matcher/kernel_loop.h"

namespace quor::kernel {
namespace {

struct Avx2 {
  using Vec = __m256i;
  using Hits = Vec;
  using Bits = unsigned;
  static constexpr size_t kWidth = 32;
  static Vec Repeat(uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
  static Hits Both(const uint8_t* a, const uint8_t* b, Vec first, Vec second) {
    const Vec x = _mm256_loadu_si256(reinterpret_cast<const Vec*>(a));
    const Vec y = _mm256_loadu_si256(reinterpret_cast<const Vec*>(b));
    return _mm256_and_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(y, second));
  }
  static Hits Or(Hits a, Hits b) { return _mm256_or_si256(a, b); }
  static bool None(Hits v) { return _mm256_testz_si256(v, v) != 0; }
  static Bits Mask(Hits v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
};

}  // namespace

Scan ForwardAvx2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  return Forward<Avx2>(p, data, starts, budget);
}
Scan BackwardAvx2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  return Backward<Avx2>(p, data, starts, budget);
}

}  // namespace quor::kernel
#endif
