// SPDX-License-Identifier: MIT
#pragma once
// The types a value is read as and typed in: names, widths, kinds.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quor {

// The types a value can be read as and typed in.
enum class ValueType : uint8_t { kU8, kI8, kU16, kI16, kU32, kI32, kU64, kI64, kF32, kF64 };

// "u8", "i16", "f64" ...: how the user types the type and the value row names it.
std::string_view ValueTypeName(ValueType type);
// Bytes a value of the type takes: 1, 2, 4 or 8.
int ValueWidth(ValueType type);
bool IsSigned(ValueType type);
bool IsFloat(ValueType type);

// The type a name gives, upper or lower case alike; none for any other word.
std::optional<ValueType> ValueTypeNamed(std::string_view name);

// Every type, in the order the value row shows them.
inline constexpr ValueType kValueTypes[] = {ValueType::kU8,  ValueType::kI8,  ValueType::kU16, ValueType::kI16,
                                            ValueType::kU32, ValueType::kI32, ValueType::kU64, ValueType::kI64,
                                            ValueType::kF32, ValueType::kF64};

}  // namespace quor
