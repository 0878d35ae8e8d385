// SPDX-License-Identifier: MIT
#include "features/patches/byte_settings.h"

#include <algorithm>
#include <limits>

#include "core/cp437.h"
#include "expression/place_expression.h"
#include "patchfile/patch_text.h"
#include "search/hex_search.h"

namespace quor {
namespace {

// A place no file can have, or bad usage whatever the file: looked at against
// the largest file there can be.
Place PlaceIn(std::string_view text, int64_t fileLength, int64_t sectorSize) {
  PlaceContext context;
  context.FileLength = fileLength;
  context.SectorSize = sectorSize;
  return PlaceOf(text, context);
}

std::string Shown(std::string_view text) { return "'" + ToScreenText(text) + "'"; }

}  // namespace

std::optional<ByteSetting> ReadSetting(std::string_view text, std::string& why) {
  // The split is at the first '=', so any later one falls into the hex part: 0x10=74=05 gives the
  // place 0x10 and the bytes text 74=05.
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    why = Shown(text) + " is not OFFSET=HEX, as 0x1F400=74 05";
    return std::nullopt;
  }
  ByteSetting setting{std::string(text.substr(0, equals)), {}};
  const std::string_view hex = text.substr(equals + 1);
  // The real file is not known yet, so the place is tried with the largest length and 512-byte
  // sectors, and the offset found is thrown away. The setting keeps the text, because a place such
  // as end-0x1FF comes to another offset in each length of file; PlaceSettings works it out again.
  const Place place = PlaceIn(setting.Place, std::numeric_limits<int64_t>::max(), 512);
  if (!place.Offset) {
    why = "the offset " + Shown(setting.Place) + ": " + place.Refusal;
    return std::nullopt;
  }
  const std::optional<HexText> bytes = BytesFromHex(hex);
  if (!bytes || bytes->Bytes.empty() || std::find(bytes->Any.begin(), bytes->Any.end(), true) != bytes->Any.end()) {
    why = "the bytes " + Shown(hex) + " are not pairs of hex digits, as 74 05";
    return std::nullopt;
  }
  setting.Bytes.assign(bytes->Bytes.begin(), bytes->Bytes.end());
  return setting;
}

PatchRecords PlaceSettings(const std::vector<ByteSetting>& settings, std::string_view option, int64_t fileLength,
                             int64_t sectorSize) {
  std::vector<PatchRecord> records;
  for (const ByteSetting& setting : settings) {
    const std::string name = std::string(option) + " " + ToScreenText(setting.Place);
    const Place place = PlaceIn(setting.Place, fileLength, sectorSize);
    if (!place.Offset) return {std::nullopt, name + ": " + place.Refusal};
    const auto count = static_cast<int64_t>(setting.Bytes.size());
    // Subtracting the count from the length avoids the overflow that adding it to a huge offset
    // could cause. In a file of 512 bytes, two bytes fit at 510 but not at 511; in a file of one
    // byte the limit is -1, so even offset 0 is refused.
    if (*place.Offset > fileLength - count) {
      return {std::nullopt,
              name + ": its " + patchfile::ByteCount(setting.Bytes.size()) + " run past the end of the file (" +
                  patchfile::Hex(static_cast<uint64_t>(fileLength)) + " bytes)"};
    }
    records.push_back({*place.Offset, setting.Bytes});
  }
  return {std::move(records), ""};
}

std::optional<std::string> Overlap(const std::vector<PatchRecord>& records, std::string_view option) {
  // Pointers are sorted, so the caller's records keep their order, which decides whose bytes stand
  // when they are laid over one another.
  std::vector<const PatchRecord*> sorted;
  for (const PatchRecord& r : records) sorted.push_back(&r);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->Offset < b->Offset; });
  for (size_t k = 1; k < sorted.size(); ++k) {
    const PatchRecord& a = *sorted[k - 1];
    const PatchRecord& b = *sorted[k];
    // Neighbours are enough: a record that reaches into a later one also reaches past the start of
    // the one right after it. Records that only touch pass: two bytes at 0x10 end at 0x12, where
    // the next may begin.
    if (a.Offset + static_cast<int64_t>(a.Bytes.size()) > b.Offset) {
      using patchfile::Hex;
      return std::string(option) + "s overlap: the one at " + Hex(static_cast<uint64_t>(a.Offset)) +
             " and the one at " + Hex(static_cast<uint64_t>(b.Offset));
    }
  }
  return std::nullopt;
}

}  // namespace quor
