// SPDX-License-Identifier: MIT
#pragma once
// Patch files made as their published descriptions say, apart from the
// library's writers, with the file each one must make; and files as buffers.
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "patchfile/patch_record.h"

namespace quor::patch_test {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t size, uint64_t seed) {
  Bytes bytes(size);
  for (uint8_t& byte : bytes) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<uint8_t>(seed >> 56);
  }
  return bytes;
}

inline uint32_t Crc32Of(const Bytes& bytes) {
  return static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

// A file held in memory, read as a patch reads one.
inline ReadBytes Reader(const Bytes& file) {
  return [&file](int64_t offset, std::span<uint8_t> into) {
    if (offset < 0 || static_cast<uint64_t>(offset) + into.size() > file.size()) return EIO;
    std::memcpy(into.data(), file.data() + offset, into.size());
    return 0;
  };
}

// The file after the records, written in their order.
inline Bytes Applied(Bytes file, const std::vector<PatchRecord>& records) {
  for (const PatchRecord& r : records) std::copy(r.Bytes.begin(), r.Bytes.end(), file.begin() + r.Offset);
  return file;
}

inline void PutBig(std::string& out, uint32_t value, int width) {
  for (int k = width; k-- > 0;) out += static_cast<char>(value >> (8 * k) & 0xFF);
}

// IPS: "PATCH", records (3-byte offset, 2-byte size, the bytes; or size 0, a
// 2-byte count and the byte), "EOF".
struct IpsMaker {
  std::string Patch = "PATCH";
  IpsMaker& Record(uint32_t offset, const std::string& bytes) {
    PutBig(Patch, offset, 3);
    PutBig(Patch, static_cast<uint32_t>(bytes.size()), 2);
    Patch += bytes;
    return *this;
  }
  IpsMaker& Run(uint32_t offset, uint32_t count, uint8_t byte) {
    PutBig(Patch, offset, 3);
    PutBig(Patch, 0, 2);
    PutBig(Patch, count, 2);
    Patch += static_cast<char>(byte);
    return *this;
  }
  std::string End(const std::string& after = "") const { return Patch + "EOF" + after; }
};

// BPS, from byuu's description: the numbers in 7-bit pieces, the last with
// its top bit set, each piece before it counting one more; the target built
// alongside, as the patch describes it.
struct BpsMaker {
  explicit BpsMaker(Bytes source, const std::string& metadata = "", std::optional<uint64_t> targetLength = {})
      : Source(std::move(source)) {
    Patch = "BPS1";
    Number(Source.size());
    Number(targetLength.value_or(Source.size()));
    Number(metadata.size());
    Patch += metadata;
  }
  void Number(uint64_t value) {
    for (;;) {
      const auto low = static_cast<char>(value & 0x7F);
      value >>= 7;
      if (value == 0) {
        Patch += static_cast<char>(0x80 | low);
        return;
      }
      Patch += low;
      --value;
    }
  }
  void Command(uint64_t action, uint64_t length) { Number((length - 1) << 2 | action); }
  void Relative(int64_t step) {
    Number(step < 0 ? static_cast<uint64_t>(-step) << 1 | 1 : static_cast<uint64_t>(step) << 1);
  }
  BpsMaker& SourceRead(size_t length) {
    Command(0, length);
    Target.insert(Target.end(), Source.begin() + static_cast<std::ptrdiff_t>(Target.size()),
                  Source.begin() + static_cast<std::ptrdiff_t>(Target.size() + length));
    return *this;
  }
  BpsMaker& TargetRead(const Bytes& bytes) {
    Command(1, bytes.size());
    Patch.append(bytes.begin(), bytes.end());
    Target.insert(Target.end(), bytes.begin(), bytes.end());
    return *this;
  }
  BpsMaker& SourceCopy(int64_t step, size_t length) {
    Command(2, length);
    Relative(step);
    sourceAt_ += step;
    for (size_t k = 0; k < length; ++k) Target.push_back(Source.at(static_cast<size_t>(sourceAt_++)));
    return *this;
  }
  BpsMaker& TargetCopy(int64_t step, size_t length) {
    Command(3, length);
    Relative(step);
    targetAt_ += step;
    for (size_t k = 0; k < length; ++k) Target.push_back(Target.at(static_cast<size_t>(targetAt_++)));
    return *this;
  }
  // With the checksums of the source and the target as built, unless given.
  std::string End(std::optional<uint32_t> source = {}, std::optional<uint32_t> target = {}) const {
    std::string patch = Patch;
    const auto put = [&patch](uint32_t value) {
      for (int k = 0; k < 4; ++k) patch += static_cast<char>(value >> (8 * k) & 0xFF);
    };
    put(source.value_or(Crc32Of(Source)));
    put(target.value_or(Crc32Of(Target)));
    put(static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const uint8_t*>(patch.data()), patch.size())));
    return patch;
  }
  Bytes Source, Target;
  std::string Patch;

 private:
  int64_t sourceAt_ = 0, targetAt_ = 0;
};

}  // namespace quor::patch_test
