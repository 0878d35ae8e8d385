// SPDX-License-Identifier: MIT
#pragma once
// Ctrl-V's "u32 crc32": the sum of the marked block, written as a value of
// that type in the chosen byte order. That is the stored checksum's fix.
#include <cstdint>
#include <optional>
#include <string_view>

#include "checksum/sum_kind.h"
#include "core/editor.h"
#include "features/inspector/value_type.h"

namespace quor {

struct SumAsked {
  ValueType Type;
  const SumInfo* Info;
};

// A type and a sum's name ("u32 crc32", "U16 SUM16"), or a sum's name alone of
// lastType; none when the text names no sum.
std::optional<SumAsked> AskedForSum(std::string_view text, ValueType lastType);

// Why the type cannot hold the sum (a float, or narrower than the sum); none when it can.
std::optional<std::string> SumTypeRefusal(const SumAsked& asked);

// The sum of the marked block, walked with progress and ESC; none, with
// row 23 told why, when there is no block or the walk did not end.
std::optional<uint64_t> SumOfBlock(Editor& ed, const SumAsked& asked);

}  // namespace quor
