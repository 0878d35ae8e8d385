// SPDX-License-Identifier: MIT
// The block compare against a byte-by-byte look, on ranges whose lengths and
// differences fall on every edge the fast paths have: words, memcmp's stretches.
#include "features/compare/byte_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quor {
namespace {

size_t SlowFirst(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool agree) {
  for (size_t i = 0; i < a.size(); ++i) {
    if ((a[i] == b[i]) == agree) return i;
  }
  return a.size();
}

size_t SlowLast(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool agree) {
  for (size_t i = a.size(); i > 0; --i) {
    if ((a[i - 1] == b[i - 1]) == agree) return i - 1;
  }
  return a.size();
}

TEST(ByteRuns, AgreeWithAByteByByteLook) {
  std::mt19937 rng(22);
  auto pick = [&](size_t from, size_t to) { return std::uniform_int_distribution<size_t>(from, to)(rng); };
  const size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 63, 4095, 4096, 4097, 8191, 8200, 12289};
  for (int trial = 0; trial < 3000; ++trial) {
    const size_t n = trial < 1500 ? lengths[trial % std::size(lengths)] : pick(0, 300);
    std::vector<uint8_t> a(n), b;
    for (auto& byte : a) byte = static_cast<uint8_t>(pick(0, 255));
    b = a;
    // Few, many or all bytes flipped, each flip by a value whose every bit may matter.
    const int density = static_cast<int>(pick(0, 3));
    for (size_t i = 0; i < n; ++i) {
      const bool flip = density == 3 || (density == 2 && pick(0, 1) == 0) || (density == 1 && pick(0, 999) == 0);
      if (flip) b[i] = static_cast<uint8_t>(a[i] ^ (pick(0, 1) == 0 ? 0x80 : pick(1, 255)));
    }
    // A lone flip or agreement right at an edge.
    if (n > 0 && pick(0, 1) == 0) {
      const size_t edges[] = {0, n - 1, n / 8 * 8, n / 4096 * 4096, std::min(n - 1, size_t{4095})};
      const size_t at = std::min(n - 1, edges[pick(0, std::size(edges) - 1)]);
      b[at] = pick(0, 1) == 0 ? static_cast<uint8_t>(~a[at]) : a[at];
    }
    SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << n << " bytes, density " << density);
    EXPECT_EQ(FirstDifference(a.data(), b.data(), n), SlowFirst(a, b, false));
    EXPECT_EQ(FirstAgreement(a.data(), b.data(), n), SlowFirst(a, b, true));
    EXPECT_EQ(LastDifference(a.data(), b.data(), n), SlowLast(a, b, false));
    EXPECT_EQ(LastAgreement(a.data(), b.data(), n), SlowLast(a, b, true));
  }
}

// A byte that differs only in its top bit, or only in its lowest, next to bytes
// that agree: the word test must neither miss it nor blame a neighbour.
TEST(ByteRuns, OneBitApartIsADifferenceInItsOwnByte) {
  for (const uint8_t flip : {uint8_t{0x80}, uint8_t{0x01}, uint8_t{0x7F}}) {
    for (size_t at = 0; at < 24; ++at) {
      std::vector<uint8_t> a(24, 0x55), b = a;
      b[at] ^= flip;
      SCOPED_TRACE(testing::Message() << "flip " << int{flip} << " at " << at);
      EXPECT_EQ(FirstDifference(a.data(), b.data(), 24), at);
      EXPECT_EQ(LastDifference(a.data(), b.data(), 24), at);
      std::vector<uint8_t> c(24);
      for (size_t i = 0; i < 24; ++i) c[i] = static_cast<uint8_t>(a[i] ^ flip);
      c[at] = a[at];
      EXPECT_EQ(FirstAgreement(a.data(), c.data(), 24), at);
      EXPECT_EQ(LastAgreement(a.data(), c.data(), 24), at);
    }
  }
}

}  // namespace
}  // namespace quor
