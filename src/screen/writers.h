// SPDX-License-Identifier: MIT
#pragma once
// The small writers every screen routine uses.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace quor {

inline constexpr std::string_view HexDigits = "0123456789ABCDEF";

// Writes at most 80 characters at the console cursor in TextAttr.
void WriteText(Console& con, std::string_view text);
// The same, then a line end.
void WriteLine(Console& con, std::string_view text);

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

}  // namespace quor
