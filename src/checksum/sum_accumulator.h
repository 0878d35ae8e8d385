// SPDX-License-Identifier: MIT
#pragma once
// The sums of a range of bytes read in pieces of any size, holes included,
// computed in one pass: CRC-32 and Adler-32 by zlib, MD5, SHA-1 and SHA-256 by
// libcrypto's EVP interface, CRC-32C by crc32c.h, and the sums of the bytes.
// Where zlib or libcrypto cannot be loaded, their sums are missing, with the
// reason, and the others go on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "checksum/sum_kind.h"

struct evp_md_ctx_st;

namespace quor {

struct CryptoLibrary;
struct ZlibLibrary;

class SumResults {
 public:
  // False for a sum not asked for, or one its library would not compute.
  bool Has(Sum sum) const { return values_[IndexOf(sum)].has_value(); }
  // As the sum is written: most significant byte first; a digest's bytes in
  // order. None where !Has(sum).
  const std::vector<uint8_t>& Bytes(Sum sum) const;
  // Lower-case hexadecimal, as sha256sum prints it.
  std::string Hex(Sum sum) const;
  // The value of a sum of at most 8 bytes.
  uint64_t Number(Sum sum) const;
  // Why a sum asked for is missing ("MD5: ..." with its library's words); empty when none is.
  const std::string& Missing() const { return missing_; }

 private:
  friend class SumAccumulator;
  std::array<std::optional<std::vector<uint8_t>>, kSumKinds> values_;
  std::string missing_;
};

class SumAccumulator {
 public:
  explicit SumAccumulator(SumSet wanted);
  ~SumAccumulator();
  SumAccumulator(const SumAccumulator&) = delete;
  SumAccumulator& operator=(const SumAccumulator&) = delete;

  void Add(std::span<const uint8_t> bytes);
  // count zero bytes, as a hole reads: the CRCs, Adler-32 and the byte sums
  // take them at once, the digests from one static block of zeros.
  void AddZeros(uint64_t count);
  uint64_t Length() const { return length_; }

  // The pass's sums; the digests end with it, so it is asked once.
  SumResults Results();

 private:
  struct Digest {
    Sum Kind;
    evp_md_ctx_st* Context;
  };
  void Drop(Digest& digest, const char* step);
  void Missing(Sum kind, const std::string& reason);

  SumSet wanted_;
  bool byteSums_;  // any of the sums of the bytes
  uint64_t length_ = 0;
  uint32_t crc32_ = 0;
  uint32_t crc32c_ = 0;
  uint32_t adler32_ = 1;
  uint64_t total_ = 0;  // of the bytes, modulo 2^64
  const ZlibLibrary* zlib_ = nullptr;      // loaded where a CRC-32 or an Adler-32 is wanted
  const CryptoLibrary* crypto_ = nullptr;  // loaded where a digest is wanted
  std::vector<Digest> digests_;
  std::string missing_;
};

}  // namespace quor
