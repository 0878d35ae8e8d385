// SPDX-License-Identifier: MIT
// Built with -mavx512f -mavx512bw (see CMakeLists.txt) and called only on a
// processor that has them, under the same rule as the AVX2 file: nothing from
// the standard library's headers but memcmp. A 64-byte vector compares straight
// into a mask register, and the second byte's compare runs only where the first
// was equal, so that a step of 256 starts costs little more than its loads.
#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>

#include "matcher/kernel_loop.h"

namespace quor::kernel {
namespace {

struct Avx512 {
  using Vec = __m512i;
  using Hits = __mmask64;
  using Bits = unsigned long long;
  static constexpr size_t kWidth = 64;
  static Vec Repeat(uint8_t byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }
  static Hits Both(const uint8_t* a, const uint8_t* b, Vec first, Vec second) {
    const __mmask64 x = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(a), first);
    return _mm512_mask_cmpeq_epi8_mask(x, _mm512_loadu_si512(b), second);
  }
  static Hits Or(Hits a, Hits b) { return a | b; }
  static bool None(Hits v) { return v == 0; }
  static Bits Mask(Hits v) { return v; }
};

}  // namespace

Scan ForwardAvx512(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  return Forward<Avx512>(p, data, starts, budget);
}
Scan BackwardAvx512(const Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  return Backward<Avx512>(p, data, starts, budget);
}

}  // namespace quor::kernel
#endif
