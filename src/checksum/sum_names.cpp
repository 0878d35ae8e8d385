// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>

#include "checksum/sum_kind.h"

namespace quor {
namespace {

// Describes each sum in one table and finds a row either by enumeration value, used directly as
// the index, or by typed name, with a scan from the top. The index works only while the rows keep
// the enumeration's order, which the assertion below checks at compile time.
constexpr std::array<SumInfo, kSumKinds> kTable{{
    {Sum::kCrc32, "crc32", "CRC-32", 4},
    {Sum::kCrc32c, "crc32c", "CRC-32C", 4},
    {Sum::kAdler32, "adler32", "Adler-32", 4},
    {Sum::kMd5, "md5", "MD5", 16},
    {Sum::kSha1, "sha1", "SHA-1", 20},
    {Sum::kSha256, "sha256", "SHA-256", 32},
    {Sum::kSum8, "sum8", "8-bit sum", 1},
    {Sum::kSum8Neg, "sum8neg", "8-bit sum, two's complement", 1},
    {Sum::kSum16, "sum16", "16-bit sum", 2},
    {Sum::kSum16Neg, "sum16neg", "16-bit sum, two's complement", 2},
    {Sum::kSum32, "sum32", "32-bit sum", 4},
    {Sum::kSum32Neg, "sum32neg", "32-bit sum, two's complement", 4},
}};

// InfoOf indexes the table by the enumeration's value.
static_assert([] {
  for (size_t k = 0; k < kTable.size(); ++k) {
    if (IndexOf(kTable[k].Kind) != k) return false;
  }
  return true;
}());

char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

}  // namespace

std::span<const SumInfo> SumTable() { return kTable; }

const SumInfo& InfoOf(Sum sum) { return kTable[IndexOf(sum)]; }

const SumInfo* SumNamed(std::string_view name) {
  for (const SumInfo& info : kTable) {
    // With both ends given, std::equal also compares lengths, so "crc32" does not match "crc32c".
    // Only the typed side is lowered: names in the table must be lower-case.
    if (std::equal(name.begin(), name.end(), info.Name.begin(), info.Name.end(),
                   [](char typed, char own) { return Lower(typed) == own; })) {
      return &info;
    }
  }
  return nullptr;
}

}  // namespace quor
