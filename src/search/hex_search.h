// SPDX-License-Identifier: MIT
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"

namespace quor {

// Shift-F7: asks for the search text as hexadecimal byte values, ?? standing
// for any byte, and searches for it as F8 does, from the byte after the cursor.
void SearchHex(Editor& ed);

struct HexText {
  std::string Bytes;     // a byte typed as ?? holds '?'
  std::vector<bool> Any;  // true where it was
};

// Pairs of hexadecimal digits or ??, with or without spaces between them, as
// bytes; nothing when a character is neither a digit, a ? nor a space, when a
// digit or a ? has no pair, or when every pair is ??.
std::optional<HexText> BytesFromHex(std::string_view text);

// The bytes as pairs of digits with a space between (?? where `any` says so), as
// many whole pairs as fit in `width`.
std::string HexPairs(std::string_view bytes, const std::vector<bool>& any, size_t width);

}  // namespace quor
