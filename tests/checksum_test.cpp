// SPDX-License-Identifier: MIT
// The block sums. The expected values come from Python 3.11's zlib and hashlib
// on the same bytes (splitmix64 from a seed, little-endian), CRC-32C from a
// bit-by-bit routine and the holes from a 32 x 32 bit matrix raised to the
// hole's length: ways of computing them that share nothing with the code.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "checksum/crc32c.h"
#include "checksum/crc32c_kernels.h"
#include "checksum/sum_accumulator.h"
#include "support/in_child.h"
#include "support/temp_files.h"

namespace quor {
namespace {

std::vector<uint8_t> Block(uint64_t seed, size_t size) {
  const std::string bytes = test::RandomBytes(seed, size);
  return {bytes.begin(), bytes.end()};
}

struct Expected {
  const char* name;  // also the test case's name
  uint64_t seed;
  size_t size;
  uint32_t crc32, crc32c, adler32;
  const char *md5, *sha1, *sha256;
  uint64_t sum8, sum8neg, sum16, sum16neg, sum32, sum32neg;
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.name; }

const Expected kBlocks[] = {
    {"Empty", 1, 0, 0x00000000, 0x00000000, 0x00000001, "d41d8cd98f00b204e9800998ecf8427e",
     "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     0x00, 0x00, 0x0000, 0x0000, 0x00000000, 0x00000000},
    {"OneByte", 2, 1, 0xAEDE003A, 0x3D88CAB2, 0x00CF00CF, "bda95b04f2968764a28200e468c77a17",
     "82bb3eab86d4063ea4a3cb97821feb07cecf7b72", "c337ded6f56c07205fb7b391654d7d463c9e0c726869523ae6024c9bec878878",
     0xCE, 0x32, 0x00CE, 0xFF32, 0x000000CE, 0xFFFFFF32},
    {"SevenBytes", 3, 7, 0xCB5FDF2D, 0x173E9614, 0x102C035C, "295373ac24ac5b89e9d9d2eaec52eee0",
     "28b61268bb057f7cf41452055727c9dfdb09a7b3", "caab2edb46cd94e5813a9968df859bff2d408cc0e470a8e2ed238049bb9ff061",
     0x5B, 0xA5, 0x035B, 0xFCA5, 0x0000035B, 0xFFFFFCA5},
    {"APage", 4, 128, 0xD67A8FF6, 0x7E31EAD6, 0x8A2A4628, "8e7bca2c85e2486513418e49b4d6edef",
     "e39e8c9b8c3a89a19dc8fe6bc199caa9c9488a80", "87dcf0fc4284c221b854d5632ec84969a4b36bfafe6bc117af96bff18ea02311",
     0x27, 0xD9, 0x4627, 0xB9D9, 0x00004627, 0xFFFFB9D9},
    {"FourKiBAndThree", 5, 4099, 0x321DE364, 0xF5DC85DE, 0x1855E7DD, "5ce74d918f1093eda94cd1050eda5246",
     "13fcf98a9c95a3e9b014d837b871d4240f016329", "f7578773c4fe1286958f791a885fefbbade8af6138f4977ac1cdffa4a7853295",
     0x73, 0x8D, 0xE773, 0x188D, 0x0007E773, 0xFFF8188D},
    {"OneMiBAndOne", 6, 1048577, 0x519376B5, 0x7AC4D8C4, 0x3451DE9E, "1399f18d4d54dc0598b9ef597c5c0e1f",
     "0a3e7281ab9deb29b27077ed36833f8b5cfdf697", "a440bdeeb6a6dc8d5771411e1cabea59f89ff02442b81e091513e524ffcc1c4e",
     0x15, 0xEB, 0x6715, 0x98EB, 0x07F86715, 0xF80798EB},
};

void ExpectSums(const SumResults& got, const Expected& e) {
  EXPECT_EQ(got.Number(Sum::kCrc32), e.crc32);
  EXPECT_EQ(got.Number(Sum::kCrc32c), e.crc32c);
  EXPECT_EQ(got.Number(Sum::kAdler32), e.adler32);
  EXPECT_EQ(got.Hex(Sum::kMd5), e.md5);
  EXPECT_EQ(got.Hex(Sum::kSha1), e.sha1);
  EXPECT_EQ(got.Hex(Sum::kSha256), e.sha256);
  EXPECT_EQ(got.Number(Sum::kSum8), e.sum8);
  EXPECT_EQ(got.Number(Sum::kSum8Neg), e.sum8neg);
  EXPECT_EQ(got.Number(Sum::kSum16), e.sum16);
  EXPECT_EQ(got.Number(Sum::kSum16Neg), e.sum16neg);
  EXPECT_EQ(got.Number(Sum::kSum32), e.sum32);
  EXPECT_EQ(got.Number(Sum::kSum32Neg), e.sum32neg);
  EXPECT_EQ(got.Missing(), "");
}

// Pieces of the sizes given in turn, the last one cut to what is left.
SumResults InPieces(const std::vector<uint8_t>& bytes, const std::vector<size_t>& sizes, SumSet wanted) {
  SumAccumulator sums(wanted);
  for (size_t at = 0, k = 0; at < bytes.size(); ++k) {
    const size_t size = std::min(sizes[k % sizes.size()], bytes.size() - at);
    sums.Add({bytes.data() + at, size});
    at += size;
  }
  EXPECT_EQ(sums.Length(), bytes.size());
  return sums.Results();
}

class BlockSums : public ::testing::TestWithParam<Expected> {};

TEST_P(BlockSums, MatchPythonWhateverThePieces) {
  const Expected& e = GetParam();
  const std::vector<uint8_t> bytes = Block(e.seed, e.size);
  for (const std::vector<size_t>& sizes : std::vector<std::vector<size_t>>{
           {e.size + 1}, {1}, {3, 64, 1}, {15, 16, 17}, {4096}, {262144, 5}}) {
    SCOPED_TRACE(::testing::PrintToString(sizes));
    ExpectSums(InPieces(bytes, sizes, SumSet::All()), e);
  }
}

INSTANTIATE_TEST_SUITE_P(RandomBlocks, BlockSums, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<Expected>& c) { return std::string(c.param.name); });

// The check values published for CRC-32C (RFC 3720, B.4, and the catalogue's
// "123456789"), by each way this processor has, and the two ways agree at
// every length and alignment.
TEST(Crc32c, PublishedValuesAndBothWaysAgree) {
  std::vector<uint8_t> ascending(32), descending(32);
  for (uint8_t k = 0; k < 32; ++k) {
    ascending[k] = k;
    descending[k] = static_cast<uint8_t>(31 - k);
  }
  const std::string nine = "123456789";
  const std::vector<std::pair<std::vector<uint8_t>, uint32_t>> published = {
      {std::vector<uint8_t>(32, 0x00), 0x8A9136AA},
      {std::vector<uint8_t>(32, 0xFF), 0x62A8AB43},
      {ascending, 0x46DD794E},
      {descending, 0x113FDB5C},
      {std::vector<uint8_t>(nine.begin(), nine.end()), 0xE3069283},
  };
  for (const auto& [bytes, value] : published) {
    EXPECT_EQ(Crc32c(0, bytes.data(), bytes.size()), value);
    EXPECT_EQ(~crc32c::ByTable(~0u, bytes.data(), bytes.size()), value);
    if (crc32c::HasInstruction()) {
      EXPECT_EQ(~crc32c::ByInstruction(~0u, bytes.data(), bytes.size()), value);
    }
  }
  if (!crc32c::HasInstruction()) GTEST_SKIP() << "this processor has no crc32 instruction to compare with";
  const std::vector<uint8_t> bytes = Block(9, 200);
  for (size_t from = 0; from < 8; ++from) {
    for (size_t count = 0; from + count <= bytes.size(); ++count) {
      ASSERT_EQ(crc32c::ByTable(0x12345678, bytes.data() + from, count),
                crc32c::ByInstruction(0x12345678, bytes.data() + from, count))
          << count << " bytes from " << from;
    }
  }
}

// A hole read as zeros gives what the zeros themselves give, for every sum,
// however its length falls against the static block of zeros.
TEST(HoleSums, EqualTheSumsOfTheZeros) {
  const std::vector<uint8_t> before = Block(10, 333), after = Block(11, 65);
  for (const size_t hole : {size_t{1}, size_t{15}, size_t{65536}, size_t{65537}, (size_t{3} << 20) + 5}) {
    SCOPED_TRACE(hole);
    SumAccumulator read(SumSet::All()), skipped(SumSet::All());
    const std::vector<uint8_t> zeros(hole, 0);
    read.Add(before);
    read.Add(zeros);
    read.Add(after);
    skipped.Add(before);
    skipped.AddZeros(hole);
    skipped.Add(after);
    EXPECT_EQ(skipped.Length(), read.Length());
    const SumResults want = read.Results(), got = skipped.Results();
    for (const SumInfo& info : SumTable()) EXPECT_EQ(got.Bytes(info.Kind), want.Bytes(info.Kind)) << info.Name;
  }
}

// A 1 TiB hole between two blocks: the sums other than the digests take it at
// once (the test would run for hours otherwise).
TEST(HoleSums, ATebibyteHoleAsPythonComputesIt) {
  SumAccumulator sums({Sum::kCrc32, Sum::kCrc32c, Sum::kAdler32, Sum::kSum32, Sum::kSum16Neg});
  sums.Add(Block(7, 1000));
  sums.AddZeros(uint64_t{1} << 40);
  sums.Add(Block(8, 77));
  EXPECT_EQ(sums.Length(), (uint64_t{1} << 40) + 1077);
  const SumResults got = sums.Results();
  EXPECT_EQ(got.Number(Sum::kCrc32), 0xDF2588DEu);
  EXPECT_EQ(got.Number(Sum::kCrc32c), 0x017FA654u);
  EXPECT_EQ(got.Number(Sum::kAdler32), 0x6B01213Du);
  EXPECT_EQ(got.Number(Sum::kSum32), 0x0002211Eu);
  EXPECT_EQ(got.Number(Sum::kSum16Neg), 0xDEE2u);
}

TEST(SumSelection, OnlyTheSumsAskedForAreGiven) {
  const std::vector<uint8_t> bytes = Block(4, 128);
  for (const SumInfo& info : SumTable()) {
    SumAccumulator sums({info.Kind});
    sums.Add(bytes);
    const SumResults got = sums.Results();
    for (const SumInfo& other : SumTable()) {
      EXPECT_EQ(got.Has(other.Kind), other.Kind == info.Kind) << other.Name;
      EXPECT_EQ(got.Hex(other.Kind).size(), other.Kind == info.Kind ? 2 * other.Width : 0) << other.Name;
    }
  }
  SumAccumulator none{SumSet{}};
  none.Add(bytes);
  const SumResults nothing = none.Results();
  for (const SumInfo& info : SumTable()) EXPECT_FALSE(nothing.Has(info.Kind));
}

// Each name is found in any case and gives a value as wide as the table says,
// which is what a value's type is checked against.
TEST(SumNames, FoundInAnyCaseWithTheirWidths) {
  SumAccumulator sums(SumSet::All());
  sums.Add(Block(4, 128));
  const SumResults got = sums.Results();
  EXPECT_EQ(SumTable().size(), kSumKinds);
  for (const SumInfo& info : SumTable()) {
    std::string upper(info.Name);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(SumNamed(info.Name), &info);
    EXPECT_EQ(SumNamed(upper), &info);
    EXPECT_EQ(&InfoOf(info.Kind), &info);
    EXPECT_EQ(got.Bytes(info.Kind).size(), info.Width) << info.Name;
  }
  for (const char* unknown : {"", "crc", "crc32 ", "sha-256", "sum64", "crc32cc"}) {
    EXPECT_EQ(SumNamed(unknown), nullptr) << unknown;
  }
}

// Where libcrypto allows only FIPS methods and has none loaded, every digest is
// refused: each is named with the reason, and the other sums are still given.
TEST(SumSelection, ADigestLibcryptoRefusesIsNamedAndTheRestGoOn) {
  const auto verdict = test::InChild([] { return EVP_set_default_properties(nullptr, "fips=yes") == 1; },
                                     []() -> std::string {
                                       SumAccumulator sums(SumSet::All());
                                       sums.Add(Block(4, 128));
                                       const SumResults got = sums.Results();
                                       std::string wrong;
                                       if (got.Has(Sum::kMd5) || got.Has(Sum::kSha256)) wrong += "a digest was given; ";
                                       if (!got.Has(Sum::kCrc32) || got.Number(Sum::kCrc32) != 0xD67A8FF6)
                                         wrong += "CRC-32 is wrong; ";
                                       for (const char* name : {"MD5: ", "SHA-1: ", "SHA-256: "}) {
                                         if (got.Missing().find(name) == std::string::npos)
                                           wrong += std::string(name) + "is not named in: " + got.Missing();
                                       }
                                       return wrong;
                                     });
  ASSERT_TRUE(verdict.has_value()) << "libcrypto would not take FIPS-only defaults here";
  EXPECT_EQ(*verdict, "");
}

}  // namespace
}  // namespace quor
