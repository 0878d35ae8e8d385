#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/editor.h"

namespace quor {

// Shift-F7: asks for the search text as hexadecimal byte values and searches for
// it as F8 does, from the byte after the cursor.
void SearchHex(Editor& ed);

// Pairs of hexadecimal digits, with or without spaces between them, as bytes;
// nothing when a character is neither a digit nor a space or a digit has no pair.
std::optional<std::string> BytesFromHex(std::string_view text);

// The bytes as pairs of digits with a space between, as many whole pairs as fit in `width`.
std::string HexPairs(std::string_view bytes, size_t width);

}  // namespace quor
