// SPDX-License-Identifier: MIT
#pragma once
// --set OFFSET=HEX and --expect OFFSET=HEX: the place as --at takes it, the
// bytes as Shift-F7 takes them (without ??), and the bytes at their places in
// a file of a given length.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patchfile/patch_record.h"

namespace quor {

struct ByteSetting {
  std::string Place;  // as typed: 4096, 0x1000, end-0x1FF
  std::vector<uint8_t> Bytes;
};

// The setting, or nothing with why set to the words that say what is malformed.
std::optional<ByteSetting> ReadSetting(std::string_view text, std::string& why);

// What the settings (each read by ReadSetting) come to in a file of
// fileLength bytes whose sectors are sectorSize bytes: the records, in the
// order given, or the refusal naming the first that the file has no room for.
PatchRecords PlaceSettings(const std::vector<ByteSetting>& settings, std::string_view option, int64_t fileLength,
                             int64_t sectorSize);

// Where two records overlap: the words naming both, or nothing.
std::optional<std::string> Overlap(const std::vector<PatchRecord>& records, std::string_view option);

}  // namespace quor
