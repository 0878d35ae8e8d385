// SPDX-License-Identifier: MIT
#include "features/inspector/value_type.h"

#include <algorithm>
#include <cctype>

namespace quor {
namespace {

// Answers questions about a value type from one constant table. The enumerator's number is the
// row's index, so the rows must keep the order of ValueType; the static_assert compares only the
// lengths. ValueTypeNamed goes the other way, trying the name of each type in turn.
struct TypeInfo {
  std::string_view Name;
  int Width;
  bool Signed;
  bool Float;
};

// Indexed by ValueType.
constexpr TypeInfo kTypes[] = {
    {"u8", 1, false, false},  {"i8", 1, true, false},  {"u16", 2, false, false}, {"i16", 2, true, false},
    {"u32", 4, false, false}, {"i32", 4, true, false}, {"u64", 8, false, false}, {"i64", 8, true, false},
    {"f32", 4, true, true},   {"f64", 8, true, true},
};
static_assert(std::size(kTypes) == std::size(kValueTypes));

const TypeInfo& Info(ValueType type) { return kTypes[static_cast<size_t>(type)]; }

}  // namespace

std::string_view ValueTypeName(ValueType type) { return Info(type).Name; }
int ValueWidth(ValueType type) { return Info(type).Width; }
bool IsSigned(ValueType type) { return Info(type).Signed; }
bool IsFloat(ValueType type) { return Info(type).Float; }

std::optional<ValueType> ValueTypeNamed(std::string_view name) {
  for (const ValueType type : kValueTypes) {
    const std::string_view known = ValueTypeName(type);
    // With both ends given, std::equal compares lengths too, so "u1" does not match "u16". Only
    // the typed side is lowered, so the table's names must be in lower case.
    const bool same = std::equal(name.begin(), name.end(), known.begin(), known.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    if (same) return type;
  }
  return std::nullopt;
}

}  // namespace quor
