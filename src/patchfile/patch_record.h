// SPDX-License-Identifier: MIT
#pragma once
// What the patch files carry, in and out: bytes to write at offsets of a file,
// read from a patch or refused with the reason, and the changed runs a patch
// is written from.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quor {

struct PatchRecord {
  int64_t Offset = 0;
  std::vector<uint8_t> Bytes;
  bool operator==(const PatchRecord&) const = default;
};

struct PatchRecords {
  // In the patch's order: where two overlap, the later one's bytes stand.
  std::optional<std::vector<PatchRecord>> Records;
  std::string Refusal;  // why there are none: the patch is damaged, or does not fit the file
};

// A run of the file that a change covers: its bytes before and after, as many
// of each. A byte whose new value is its old one is no change, and no patch
// form writes it.
struct ChangeRun {
  int64_t Offset = 0;
  std::vector<uint8_t> Old;
  std::vector<uint8_t> New;
};

struct PatchBytes {
  std::optional<std::string> Bytes;  // the patch file's
  std::string Refusal;               // why this form cannot hold the change
};

// Fills into with the file's bytes from offset; 0, or the error number of the
// failure (a short read is EIO).
using ReadBytes = std::function<int(int64_t offset, std::span<uint8_t> into)>;

}  // namespace quor
