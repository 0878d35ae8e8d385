// SPDX-License-Identifier: MIT
#pragma once
// What a typed place ("m3+0x10", "2048s") is read against: the file's length,
// its markers, its sector size, and the cursor where there is one.
#include <cstdint>
#include <optional>
#include <string>

#include "core/page_file.h"
#include "expression/place_expression.h"
#include "features/places/marker_set.h"

namespace quor {

PlaceContext ContextOf(const PageFile& file, int64_t length, const MarkerSet& markers,
                       std::optional<int64_t> cursor);

// "0x" and at least `digits` hexadecimal digits, as the places' messages write
// offsets and the values read as ones.
std::string HexText(uint64_t value, int digits = 1);

}  // namespace quor
