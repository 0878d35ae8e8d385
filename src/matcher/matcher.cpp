// SPDX-License-Identifier: MIT
#include "matcher/matcher.h"

#include <cstring>

#if defined(QUOR_AVX2_KERNEL)
#include <cpuid.h>
#endif

#include "matcher/kernel.h"
#include "matcher/kernel_loop.h"

namespace quor {
namespace {

using kernel::kNone;

// Where no vector loop is built: memchr, which the C library vectorises, finds
// the first fixed byte.
constexpr size_t kPortableStep = 4096;

kernel::Scan PortableForward(const kernel::Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  const uint8_t first = p.Bytes[p.First];
  size_t work = 0;
  size_t k = 0;
  while (k < starts) {
    if (work >= budget && k > 0) return kernel::Scan{kNone, k, work};
    const size_t span = starts - k < kPortableStep ? starts - k : kPortableStep;
    const void* hit = std::memchr(data + k + p.First, first, span);
    if (hit == nullptr) {
      work += span;
      k += span;
      continue;
    }
    const auto at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - (data + p.First));
    work += at - k + 1 + p.Length;
    if (kernel::AnchorsAt(p, data + at) && kernel::MatchesAt(p, data + at)) return kernel::Scan{at, at, work};
    k = at + 1;
  }
  return kernel::Scan{kNone, starts, work};
}

kernel::Scan PortableBackward(const kernel::Pattern& p, const uint8_t* data, size_t starts, size_t budget) {
  const uint8_t first = p.Bytes[p.First];
  size_t work = 0;
  size_t k = starts;  // every start from k on has been looked at
  while (k > 0) {
    if (work >= budget && k < starts) return kernel::Scan{kNone, k, work};
    const size_t span = k < kPortableStep ? k : kPortableStep;
    const size_t low = k - span;
    const void* hit = ::memrchr(data + low + p.First, first, span);
    if (hit == nullptr) {
      work += span;
      k = low;
      continue;
    }
    const auto at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - (data + p.First));
    work += k - at + p.Length;
    if (kernel::AnchorsAt(p, data + at) && kernel::MatchesAt(p, data + at)) return kernel::Scan{at, at, work};
    k = at;
  }
  return kernel::Scan{kNone, 0, work};
}

#if defined(QUOR_AVX2_KERNEL)
struct VectorSupport {
  bool Avx2 = false;
  bool Avx512 = false;
};

// Asked of the processor at the first search, not at every start as the
// compiler's own check would (a question costs microseconds in a virtual
// machine): the instruction sets, and the system saving their registers
// (OSXSAVE, XCR0). AVX-512 is taken only with VBMI beside it: the processors
// that slow their clock for 512-bit work (the first Xeons to have it) lack VBMI.
VectorSupport Supported() {
  static const VectorSupport has = [] {
    VectorSupport v;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return v;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6) != 0x6) return v;  // SSE and AVX state
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return v;
    v.Avx2 = (b & bit_AVX2) != 0;
    // Opmask and the upper halves and the upper sixteen of the ZMM registers.
    v.Avx512 = v.Avx2 && (low & 0xE0) == 0xE0 && (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 &&
               (c & bit_AVX512VBMI) != 0;
    return v;
  }();
  return has;
}
#endif

}  // namespace

Matcher::Isa Matcher::Fastest() {
#if defined(QUOR_AVX512_KERNEL)
  if (Supported().Avx512) return Isa::kAvx512;
#endif
#if defined(QUOR_AVX2_KERNEL)
  if (Supported().Avx2) return Isa::kAvx2;
#endif
#if defined(__x86_64__)
  return Isa::kSse2;
#else
  return Isa::kPortable;
#endif
}

std::vector<Matcher::Isa> Matcher::Runnable() {
  std::vector<Isa> all{Isa::kPortable};
#if defined(__x86_64__)
  all.push_back(Isa::kSse2);
#endif
#if defined(QUOR_AVX2_KERNEL)
  if (Supported().Avx2) all.push_back(Isa::kAvx2);
#endif
#if defined(QUOR_AVX512_KERNEL)
  if (Supported().Avx512) all.push_back(Isa::kAvx512);
#endif
  return all;
}

Matcher::Matcher(const SearchPattern& pattern, [[maybe_unused]] Isa isa)
    : bytes_(pattern.Bytes()),
      care_(bytes_.size()),
      masked_(pattern.Masked()),
      anyFixed_(false),
      forward_(PortableForward),
      backward_(PortableBackward) {
#if defined(QUOR_AVX2_KERNEL)
  if (isa == Isa::kAvx2) {
    forward_ = kernel::ForwardAvx2;
    backward_ = kernel::BackwardAvx2;
  }
#endif
#if defined(QUOR_AVX512_KERNEL)
  if (isa == Isa::kAvx512) {
    forward_ = kernel::ForwardAvx512;
    backward_ = kernel::BackwardAvx512;
  }
#endif
#if defined(__x86_64__)
  if (isa == Isa::kSse2) {
    forward_ = kernel::ForwardSse2;
    backward_ = kernel::BackwardSse2;
  }
#endif
  for (size_t k = 0; k < bytes_.size(); ++k) {
    care_[k] = pattern.AnyAt(k) ? 0x00 : 0xFF;
    if (!pattern.AnyAt(k) && !anyFixed_) {
      first_ = k;
      anyFixed_ = true;
    }
  }
  // The filter's second byte: the last fixed one, and rather one that differs
  // from the first, so that a run of the first byte (zeros in an image) gives
  // no candidates for a text that is not all that byte.
  second_ = first_;
  for (size_t k = first_; k < bytes_.size(); ++k) {
    if (care_[k] == 0) continue;
    if (bytes_[k] != bytes_[first_]) {
      second_ = k;
    } else if (bytes_[second_] == bytes_[first_]) {
      second_ = k;
    }
  }
}

Matcher::Scan Matcher::Run(Kernel loop, const uint8_t* data, size_t starts, size_t budget) const {
  const kernel::Pattern p{reinterpret_cast<const uint8_t*>(bytes_.data()), care_.data(), bytes_.size(), masked_,
                          first_, second_};
  const kernel::Scan scan = loop(p, data, starts, budget);
  Scan result{std::nullopt, scan.Reached, scan.Work};
  if (scan.Found != kNone) result.Found = scan.Found;
  return result;
}

Matcher::Scan Matcher::First(const uint8_t* data, size_t starts, size_t budget) const {
  if (starts == 0) return Scan{std::nullopt, 0, 0};
  // Without a fixed byte every start matches.
  if (!anyFixed_) return Scan{0, 0, 1};
  return Run(forward_, data, starts, budget);
}

Matcher::Scan Matcher::Last(const uint8_t* data, size_t starts, size_t budget) const {
  if (starts == 0) return Scan{std::nullopt, 0, 0};
  if (!anyFixed_) return Scan{starts - 1, starts - 1, 1};
  return Run(backward_, data, starts, budget);
}

}  // namespace quor
