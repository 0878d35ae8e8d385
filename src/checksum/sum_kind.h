// SPDX-License-Identifier: MIT
#pragma once
// The sums a range of bytes can be given, and the names they are typed by.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace quor {

enum class Sum : uint8_t {
  kCrc32,     // zlib's, as gzip, PNG and BPS patches use it
  kCrc32c,    // Castagnoli's, as iSCSI, ext4 and Btrfs use it
  kAdler32,   // zlib's
  kMd5,
  kSha1,
  kSha256,
  kSum8,      // the bytes added up, modulo 2^8
  kSum8Neg,   // what makes that total zero: its two's complement
  kSum16,     // the bytes (not 16-bit words) added up, modulo 2^16
  kSum16Neg,
  kSum32,     // the bytes added up, modulo 2^32
  kSum32Neg,
};
inline constexpr size_t kSumKinds = 12;

constexpr size_t IndexOf(Sum sum) { return static_cast<size_t>(sum); }

// Which sums a pass computes: one asked for alone costs only its own work.
class SumSet {
 public:
  constexpr SumSet() = default;
  constexpr SumSet(std::initializer_list<Sum> sums) {
    for (const Sum sum : sums) Add(sum);
  }
  static constexpr SumSet All() {
    SumSet all;
    all.bits_ = (1u << kSumKinds) - 1;
    return all;
  }
  constexpr void Add(Sum sum) { bits_ |= 1u << IndexOf(sum); }
  constexpr void Remove(Sum sum) { bits_ &= ~(1u << IndexOf(sum)); }
  constexpr bool Has(Sum sum) const { return (bits_ >> IndexOf(sum) & 1) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }

 private:
  uint32_t bits_ = 0;
};

struct SumInfo {
  Sum Kind;
  std::string_view Name;   // as typed after a value's type: "u32 crc32"
  std::string_view Title;  // as a list of sums shows it: "CRC-32"
  size_t Width;            // in bytes; a value type narrower than this cannot hold it
};

// Every sum, in the order a list of them shows them:
//   crc32 (4 bytes)  crc32c (4)  adler32 (4)  md5 (16)  sha1 (20)  sha256 (32)
//   sum8 (1)  sum8neg (1)  sum16 (2)  sum16neg (2)  sum32 (4)  sum32neg (4)
std::span<const SumInfo> SumTable();
const SumInfo& InfoOf(Sum sum);
// The sum of that name in any case ("CRC32" is crc32); nullptr when there is none.
const SumInfo* SumNamed(std::string_view name);

}  // namespace quor
