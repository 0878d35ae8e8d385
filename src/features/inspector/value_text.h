// SPDX-License-Identifier: MIT
#pragma once
// Values as text: how the value row shows them and how the user types them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "features/inspector/value_type.h"

namespace quor {

// The value whose bytes hold `bits` (in their low bytes): integers in decimal;
// floats in the shortest form that reads back to the same bits, infinities as
// "+inf" and "-inf", any NaN as "NaN", negative zero as "-0".
std::string FormatValue(ValueType type, uint64_t bits);

struct TypedValue {
  ValueType Type;
  uint64_t Bits;  // the value's bytes, as LoadBits gives them
};

struct ValueParse {
  std::optional<TypedValue> Value;
  std::string Error;  // when there is no value: what is wrong, in plain words
};

// Reads "TYPE NUMBER", or a NUMBER alone of lastType. Integers are decimal or
// 0x and hexadecimal digits, with a sign if wanted; a number that the type
// cannot hold is refused, not cut. Floats as std::from_chars reads them
// ("1.5", "-1e-3", "inf", "nan"), rounded to the nearest value of the type;
// one beyond the type's largest, or too small to be anything but zero, is
// refused.
ValueParse ParseValue(std::string_view text, ValueType lastType);

}  // namespace quor
