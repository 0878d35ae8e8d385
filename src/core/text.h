// SPDX-License-Identifier: MIT
#pragma once
// Numbers and names as the screen and the messages write them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor {

// A key's code upper-cased as the design upper-cases answers and hex digits:
// a to z only.
constexpr uint8_t UpperCase(uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<uint8_t>(code - 'a' + 'A') : code;
}

// The value of a digit of the base (10, or 16 with its letters in either
// case), or nothing for any other character.
std::optional<int> DigitValue(uint8_t ch, int base);

inline constexpr std::string_view HexDigits = "0123456789ABCDEF";

// Exactly `digits` hexadecimal digits of value: leading zeros written, higher
// digits dropped.
std::string HexString(int64_t value, int digits);

// The value in decimal, right-aligned in at least `width` columns.
std::string DecimalString(int64_t value, int width);

// At least `digits` hexadecimal digits: a wider number is written whole.
std::string HexNumber(int64_t value, int digits);

// A byte count in binary units with three significant digits, rounded down:
// "9.31 GiB", "93.1 GiB", "931 GiB"; at most 8 characters. Rounding down
// never shows more bytes, or a later offset, than there are.
std::string InBinaryUnits(int64_t value);

// A file name as the screen shows it: the text after the last "/", as screen
// text, made to fit the width (by default the 31 columns before the header's
// first rule) with a "~" in its middle.
std::string DisplayName(std::string_view fileName, size_t width = 31);

}  // namespace quor
