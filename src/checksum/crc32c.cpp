// SPDX-License-Identifier: MIT
#include "checksum/crc32c.h"

#include <array>
#include <cstring>

#include "checksum/crc32c_kernels.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <nmmintrin.h>
#endif

namespace quor {
namespace {

constexpr uint32_t kPolynomial = 0x82F63B78;  // 0x1EDC6F41 with its bits reversed

// Slicing-by-8 (Kounavis and Berry): Table[k][b] is the register's change by
// the byte b followed by k zero bytes, so that eight bytes take eight lookups.
constexpr auto kTables = [] {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][b] = c;
  }
  for (size_t k = 1; k < 8; ++k) {
    for (size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
  return t;
}();

// Polynomials modulo the CRC's, in the register's reflected form (the top bit
// is x^0), as zlib combines CRC-32s: a * b mod P.
constexpr uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t m = 1u << 31; m != 0 && a != 0; m >>= 1) {
    if ((a & m) != 0) {
      product ^= b;
      a ^= m;
    }
    b = (b & 1) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(2^k) mod P, for every k a 64-bit count of bits can need.
constexpr auto kPowers = [] {
  std::array<uint32_t, 67> p{};
  p[0] = 1u << 30;  // x^1
  for (size_t k = 1; k < p.size(); ++k) p[k] = MultiplyModP(p[k - 1], p[k - 1]);
  return p;
}();

// x^(8 * count) mod P: what count zero bytes multiply the register by.
uint32_t ZeroBytesFactor(uint64_t count) {
  uint32_t factor = 1u << 31;  // x^0
  for (size_t k = 3; count != 0; count >>= 1, ++k) {
    if ((count & 1) != 0) factor = MultiplyModP(kPowers[k], factor);
  }
  return factor;
}

bool UseInstruction() {
  static const bool has = crc32c::HasInstruction();
  return has;
}

}  // namespace

namespace crc32c {

uint32_t ByTable(uint32_t raw, const uint8_t* bytes, size_t count) {
  const auto& t = kTables;
  for (; count >= 8; bytes += 8, count -= 8) {
    const uint32_t low = raw ^ (uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                                uint32_t{bytes[3]} << 24);
    raw = t[7][low & 0xFF] ^ t[6][low >> 8 & 0xFF] ^ t[5][low >> 16 & 0xFF] ^ t[4][low >> 24] ^
          t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
  }
  for (; count > 0; ++bytes, --count) raw = (raw >> 8) ^ t[0][(raw ^ *bytes) & 0xFF];
  return raw;
}

#if defined(__x86_64__)
// Asked with cpuid at the first sum: the compiler's own check would link in a
// constructor that questions the processor at every start of the program.
bool HasInstruction() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSE4_2) != 0;
  }();
  return has;
}

// Only this function is built for SSE4.2, and it calls nothing that could be
// shared with code run on a processor without it.
__attribute__((target("sse4.2"))) uint32_t ByInstruction(uint32_t raw, const uint8_t* bytes, size_t count) {
  uint64_t wide = raw;
  for (; count >= 8; bytes += 8, count -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    wide = _mm_crc32_u64(wide, word);
  }
  raw = static_cast<uint32_t>(wide);
  for (; count > 0; ++bytes, --count) raw = _mm_crc32_u8(raw, *bytes);
  return raw;
}
#else
bool HasInstruction() { return false; }
uint32_t ByInstruction(uint32_t raw, const uint8_t* bytes, size_t count) { return ByTable(raw, bytes, count); }
#endif

}  // namespace crc32c

uint32_t Crc32c(uint32_t crc, const uint8_t* bytes, size_t count) {
  const uint32_t raw = ~crc;
  return ~(UseInstruction() ? crc32c::ByInstruction(raw, bytes, count) : crc32c::ByTable(raw, bytes, count));
}

uint32_t Crc32cZeros(uint32_t crc, uint64_t count) { return ~MultiplyModP(ZeroBytesFactor(count), ~crc); }

}  // namespace quor
