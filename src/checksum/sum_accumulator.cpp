// SPDX-License-Identifier: MIT
#include "checksum/sum_accumulator.h"

#include <algorithm>
#include <limits>

#include "checksum/crc32c.h"
#include "checksum/crypto_library.h"
#include "checksum/zlib_library.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quor {
namespace {

// A hole's zeros for the digests. Never written, yet not const, so that it
// lies in .bss: no bytes in the binary, no memory until it is read.
constexpr size_t kZeroBlock = size_t{1} << 16;
alignas(64) std::array<uint8_t, kZeroBlock> holeZeros{};

// The combine functions take the length of what is added as a z_off_t.
constexpr uint64_t kLargestStep = static_cast<uint64_t>(std::numeric_limits<z_off_t>::max());

// zlib's CRC-32 after count zero bytes: the register (the value inverted) is
// multiplied by x^(8 count) mod P, which is what crc32_combine() does to its
// first value when the second is 0.
uint32_t Crc32Zeros(const ZlibLibrary& z, uint32_t crc, uint64_t count) {
  // Inverted on the way in and back on return: from a CRC of 0 the register is 0xFFFFFFFF, and one
  // zero byte gives 0xD202EF8D.
  uLong raw = ~crc & 0xFFFFFFFFul;
  for (; count > 0;) {
    // A count beyond z_off_t is combined in several steps; a count of 0 leaves the value as it
    // was.
    const uint64_t step = std::min(count, kLargestStep);
    raw = z.Crc32Combine(raw, 0, static_cast<z_off_t>(step));
    count -= step;
  }
  return ~static_cast<uint32_t>(raw);
}

// Adler-32 of count zero bytes alone is A = 1, B = count (mod 65521).
uint32_t Adler32Zeros(const ZlibLibrary& z, uint32_t adler, uint64_t count) {
  for (; count > 0;) {
    const uint64_t step = std::min(count, kLargestStep);
    // B sits in the high half and A in the low: a step of 65522 zeros has B = 65522 % 65521 = 1
    // and is passed as 0x00010001.
    adler = static_cast<uint32_t>(z.Adler32Combine(adler, (step % 65521) << 16 | 1, static_cast<z_off_t>(step)));
    count -= step;
  }
  return adler;
}

uint64_t ByteTotal(const uint8_t* bytes, size_t count) {
  uint64_t total = 0;
#if defined(__SSE2__)
  // Each PSADBW adds sixteen bytes into two 64-bit lanes.
  __m128i lanes = _mm_setzero_si128();
  const __m128i zero = _mm_setzero_si128();
  for (; count >= 16; bytes += 16, count -= 16) {
    // Against zero, the absolute differences are the bytes themselves, at most 8 * 255 = 2040 for
    // each lane and round. The load is the unaligned one because a piece may start at any address.
    lanes = _mm_add_epi64(lanes, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), zero));
  }
  // The unpack moves the upper lane down, where it can be read and added to the lower.
  total = static_cast<uint64_t>(_mm_cvtsi128_si64(lanes)) +
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
#endif
  // At most 15 bytes are left here after the SSE2 loop; without SSE2 this loop adds them all.
  for (; count > 0; ++bytes, --count) total += *bytes;
  return total;
}

// Fills from the last byte backwards and drops what does not fit, which is how the byte sums get
// their modulus: 0x12345 in 2 bytes is 23 45.
std::vector<uint8_t> BigEndian(uint64_t value, size_t width) {
  std::vector<uint8_t> bytes(width);
  for (size_t k = width; k-- > 0; value >>= 8) bytes[k] = static_cast<uint8_t>(value);
  return bytes;
}

// The default stands for SHA-256: the constructor asks for no kinds but the three digests.
const EVP_MD* MethodOf(const CryptoLibrary& c, Sum kind) {
  switch (kind) {
    case Sum::kMd5: return c.Md5();
    case Sum::kSha1: return c.Sha1();
    default: return c.Sha256();
  }
}

}  // namespace

const std::vector<uint8_t>& SumResults::Bytes(Sum sum) const {
  // Static, so that the reference returned for an absent sum stays valid.
  static const std::vector<uint8_t> none;
  return Has(sum) ? *values_[IndexOf(sum)] : none;
}

std::string SumResults::Hex(Sum sum) const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : Bytes(sum)) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

uint64_t SumResults::Number(Sum sum) const {
  uint64_t value = 0;
  // An absent sum gives 0, the same as a real sum of 0; Has() tells them apart.
  for (const uint8_t byte : Bytes(sum)) value = value << 8 | byte;
  return value;
}

SumAccumulator::SumAccumulator(SumSet wanted)
    : wanted_(wanted),
      byteSums_(wanted.Has(Sum::kSum8) || wanted.Has(Sum::kSum8Neg) || wanted.Has(Sum::kSum16) ||
                wanted.Has(Sum::kSum16Neg) || wanted.Has(Sum::kSum32) || wanted.Has(Sum::kSum32Neg)) {
  std::string zlibWhy;
  if (wanted_.Has(Sum::kCrc32) || wanted_.Has(Sum::kAdler32)) zlib_ = Zlib(zlibWhy);
  for (const Sum kind : {Sum::kCrc32, Sum::kAdler32}) {
    // Without zlib both kinds leave wanted_, the test that keeps Add, AddZeros and Results from
    // calling through a null zlib_.
    if (zlib_ != nullptr || !wanted_.Has(kind)) continue;
    Missing(kind, ZlibMissing(zlibWhy));
    wanted_.Remove(kind);
  }
  std::string why;
  for (const Sum kind : {Sum::kMd5, Sum::kSha1, Sum::kSha256}) {
    if (!wanted_.Has(kind)) continue;
    // A failed load fills why, so the digests after it reuse that reason and do not ask again.
    if (crypto_ == nullptr && why.empty()) crypto_ = Crypto(why);
    if (crypto_ == nullptr) {
      Missing(kind, "libcrypto could not be loaded (" + why + ")");
      continue;
    }
    // The entry stays in digests_ even if its start fails; from then on a null Context marks it as
    // out of use, while wanted_ still lists the kind.
    digests_.push_back({kind, crypto_->MdCtxNew()});
    Digest& digest = digests_.back();
    if (digest.Context == nullptr || crypto_->DigestInit(digest.Context, MethodOf(*crypto_, kind), nullptr) != 1) {
      Drop(digest, "start");
    }
  }
}

SumAccumulator::~SumAccumulator() {
  // Dropped and finished digests have a null Context, which EVP_MD_CTX_free ignores.
  for (const Digest& digest : digests_) crypto_->MdCtxFree(digest.Context);
}

void SumAccumulator::Missing(Sum kind, const std::string& reason) {
  if (!missing_.empty()) missing_ += "; ";
  missing_ += std::string(InfoOf(kind).Title) + ": " + reason;
}

// A digest libcrypto refuses (MD5 where only FIPS methods are allowed) is
// left out with its reason, and the other sums go on.
void SumAccumulator::Drop(Digest& digest, const char* step) {
  // Stands when libcrypto's error queue is empty. Otherwise the oldest error is worded, and the
  // rest are cleared so that a later failure does not report them.
  char reason[256] = "no reason given";
  if (const unsigned long error = crypto_->GetError(); error != 0) crypto_->ErrorString(error, reason, sizeof reason);
  crypto_->ClearError();
  Missing(digest.Kind, std::string("libcrypto could not ") + step + " it (" + reason + ")");
  crypto_->MdCtxFree(digest.Context);
  digest.Context = nullptr;
}

void SumAccumulator::Add(std::span<const uint8_t> bytes) {
  length_ += bytes.size();
  if (wanted_.Has(Sum::kCrc32)) crc32_ = static_cast<uint32_t>(zlib_->Crc32(crc32_, bytes.data(), bytes.size()));
  if (wanted_.Has(Sum::kCrc32c)) crc32c_ = Crc32c(crc32c_, bytes.data(), bytes.size());
  if (wanted_.Has(Sum::kAdler32)) {
    adler32_ = static_cast<uint32_t>(zlib_->Adler32(adler32_, bytes.data(), bytes.size()));
  }
  // One 64-bit total serves all six byte sums; Results cuts it to each width.
  if (byteSums_) total_ += ByteTotal(bytes.data(), bytes.size());
  for (Digest& digest : digests_) {
    if (digest.Context != nullptr && crypto_->DigestUpdate(digest.Context, bytes.data(), bytes.size()) != 1) {
      Drop(digest, "go on with");
    }
  }
}

void SumAccumulator::AddZeros(uint64_t count) {
  // Zeros count towards the length but leave total_ alone, as they add nothing to it.
  length_ += count;
  if (wanted_.Has(Sum::kCrc32)) crc32_ = Crc32Zeros(*zlib_, crc32_, count);
  if (wanted_.Has(Sum::kCrc32c)) crc32c_ = Crc32cZeros(crc32c_, count);
  if (wanted_.Has(Sum::kAdler32)) adler32_ = Adler32Zeros(*zlib_, adler32_, count);
  for (Digest& digest : digests_) {
    // Context is tested on each round because Drop may null it midway. A hole of 1 MiB takes 16
    // updates of 64 KiB.
    for (uint64_t left = count; left > 0 && digest.Context != nullptr;) {
      const size_t step = static_cast<size_t>(std::min<uint64_t>(left, kZeroBlock));
      if (crypto_->DigestUpdate(digest.Context, holeZeros.data(), step) != 1) Drop(digest, "go on with");
      left -= step;
    }
  }
}

SumResults SumAccumulator::Results() {
  SumResults results;
  const auto put = [&](Sum kind, uint64_t value) {
    if (wanted_.Has(kind)) results.values_[IndexOf(kind)] = BigEndian(value, InfoOf(kind).Width);
  };
  put(Sum::kCrc32, crc32_);
  put(Sum::kCrc32c, crc32c_);
  put(Sum::kAdler32, adler32_);
  put(Sum::kSum8, total_);
  // Negating modulo 2^64 and then cutting gives the two's complement at each width: for a total of
  // 0x1FF the low byte is 0x01, and 0xFF + 0x01 is 0 modulo 2^8.
  put(Sum::kSum8Neg, 0 - total_);
  put(Sum::kSum16, total_);
  put(Sum::kSum16Neg, 0 - total_);
  put(Sum::kSum32, total_);
  put(Sum::kSum32Neg, 0 - total_);
  for (Digest& digest : digests_) {
    if (digest.Context == nullptr) continue;
    // Room for the longest digest, cut afterwards to the size libcrypto reports, such as 16 for
    // MD5.
    std::vector<uint8_t> value(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (crypto_->DigestFinal(digest.Context, value.data(), &size) != 1) {
      Drop(digest, "finish");
      continue;
    }
    value.resize(size);
    results.values_[IndexOf(digest.Kind)] = std::move(value);
    // Freed and nulled here so that the destructor does not free it a second time.
    crypto_->MdCtxFree(digest.Context);
    digest.Context = nullptr;
  }
  // Copied last, since a digest that fails to finish adds its reason in the loop above.
  results.missing_ = missing_;
  return results;
}

}  // namespace quor
