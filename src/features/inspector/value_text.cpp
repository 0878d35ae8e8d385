// SPDX-License-Identifier: MIT
#include "features/inspector/value_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/text.h"
#include "features/inspector/value_type.h"

namespace quor {
namespace {

// Converts values between bits and text, in both directions and without shared state. FormatValue
// picks the float or integer form by type. ParseValue splits the typed line into words, takes the
// first as a type if it names one, and passes the number to NumberValue, which picks the reader. A
// reader has three outcomes: nullopt for text that is no number, which leaves the message to
// ParseValue; an Error for a number the type cannot hold; or the value's bits.
constexpr std::string_view kTypeList = "u8 i8 u16 i16 u32 i32 u64 i64 f32 f64";

// NaN and the infinities are handled first to fix their spelling, since std::to_chars writes no
// plus sign. Without a format or precision it gives the shortest text that reads back to the same
// value.
template <typename Float>
std::string FloatText(Float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "+inf";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

int64_t SignExtended(uint64_t bits, int width) {
  // Moves the value's top bit up to bit 63, so that the signed shift back copies it downwards. For
  // an i8 of 0xFE, unused is 56 and the result is -2. The width must be 1 to 8: a width of 0 would
  // shift by 64, which is undefined.
  const int unused = 64 - 8 * width;
  return static_cast<int64_t>(bits << unused) >> unused;
}

// What the user typed, as it may stand in a message: cut, and without control
// codes, which the screen would take as moves.
std::string Echo(std::string_view typed, size_t most) {
  std::string text(typed.substr(0, most));
  for (char& c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
    // become question marks too.
    if (static_cast<uint8_t>(c) < 32) c = '?';
  }
  return text;
}

// The words are views into text, which must outlive them; ParseValue also works out offsets from
// their pointers. A run of blanks gives no empty words, and only the space separates.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}


// The sign is kept apart from the magnitude, so that both the largest u64 and the least i64 can be
// held.
struct Integer {
  bool Negative = false;
  uint64_t Magnitude = 0;
  bool TooLarge = false;  // more than 64 bits
};

// A sign, then decimal digits or 0x and hexadecimal ones; nothing else.
std::optional<Integer> ReadInteger(std::string_view text) {
  Integer number;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    number.Negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // At least one character must follow the 0x; a bare "0x" is read as decimal, where x is no
  // digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    const std::optional<int> digit = DigitValue(static_cast<uint8_t>(c), base);
    if (!digit) return std::nullopt;
    // Magnitude * base + digit fits 64 bits just when Magnitude is at most this limit. In decimal,
    // 1844674407370955161 may be followed by a 5 but not by a 6. The loop goes on after an
    // overflow, so a bad character further on still makes the text no number; Magnitude has then
    // wrapped and only TooLarge counts.
    const uint64_t limit = (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(*digit)) / base;
    if (number.Magnitude > limit) number.TooLarge = true;
    number.Magnitude = number.Magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(*digit);
  }
  return number;
}

ValueParse NotANumber(ValueType type, std::string_view typed) {
  return {std::nullopt, "Not a number for " + std::string(ValueTypeName(type)) + ": " + Echo(typed, 30)};
}

// Each gives no value and no words for text that is not a number at all.
std::optional<ValueParse> IntegerValue(ValueType type, std::string_view typed) {
  const std::optional<Integer> number = ReadInteger(typed);
  if (!number) return std::nullopt;
  const int bits = 8 * ValueWidth(type);
  const bool isSigned = IsSigned(type);
  // The largest magnitude of each sign: 2^(bits-1) - 1 and 2^(bits-1) signed, 2^bits - 1 and 0 unsigned.
  const uint64_t allOnes = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  // For i8 allOnes is 255, which gives 127 and 128; for u8 the limits are 255 and 0, so -1 is
  // refused but -0 passes. Hexadecimal digits are a magnitude too, not a bit pattern: 0xFF does
  // not fit i8.
  const uint64_t mostPositive = isSigned ? allOnes >> 1 : allOnes;
  const uint64_t mostNegative = isSigned ? (allOnes >> 1) + 1 : 0;
  const bool fits = !number->TooLarge && number->Magnitude <= (number->Negative ? mostNegative : mostPositive);
  if (!fits) {
    const std::string least = isSigned ? "-" + std::to_string(mostNegative) : "0";
    return ValueParse{std::nullopt, "The number does not fit " + std::string(ValueTypeName(type)) + ": " + least +
                                        " to " + std::to_string(mostPositive)};
  }
  // Unsigned subtraction gives the two's complement, and the mask clears the bytes above the type:
  // -2 as an i8 becomes 0xFE.
  const uint64_t value = number->Negative ? uint64_t{0} - number->Magnitude : number->Magnitude;
  return ValueParse{TypedValue{type, value & allOnes}, {}};
}

template <typename Float, typename Bits>
std::optional<ValueParse> FloatValue(ValueType type, std::string_view typed) {
  // from_chars takes no plus sign.
  if (!typed.empty() && typed[0] == '+') {
    typed.remove_prefix(1);
    // Without this test "+-1" would lose its plus and be read as -1.
    if (!typed.empty() && (typed[0] == '+' || typed[0] == '-')) return std::nullopt;
  }
  Float value{};
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
  // The whole text must be used up, so "1.5x" is no number. This comes before the range test, so
  // trailing text is never reported as a number that does not fit.
  if (error == std::errc::invalid_argument || end != typed.data() + typed.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    return ValueParse{std::nullopt, "The number does not fit " + std::string(ValueTypeName(type))};
  }
  return ValueParse{TypedValue{type, std::bit_cast<Bits>(value)}, {}};
}

std::optional<ValueParse> NumberValue(ValueType type, std::string_view typed) {
  switch (type) {
    case ValueType::kF32: return FloatValue<float, uint32_t>(type, typed);
    case ValueType::kF64: return FloatValue<double, uint64_t>(type, typed);
    default: return IntegerValue(type, typed);
  }
}

}  // namespace

std::string FormatValue(ValueType type, uint64_t bits) {
  switch (type) {
    case ValueType::kF32: return FloatText(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    case ValueType::kF64: return FloatText(std::bit_cast<double>(bits));
    default:
      if (IsSigned(type)) return std::to_string(SignExtended(bits, ValueWidth(type)));
      // Unsigned values are printed without a mask, so the bits above the type's width must be
      // zero.
      return std::to_string(bits);
  }
}

ValueParse ParseValue(std::string_view text, ValueType lastType) {
  const std::vector<std::string_view> words = Words(text);
  if (words.empty()) return {std::nullopt, "Type a number, or a type and a number: u32 0x1234"};
  if (const std::optional<ValueType> type = ValueTypeNamed(words[0])) {
    if (words.size() == 1) return {std::nullopt, "A number must follow the type: " + std::string(words[0]) + " 1234"};
    // Everything after the type is the number, spaces and all.
    const auto from = static_cast<size_t>(words[1].data() - text.data());
    // Both ends are offsets into text. For "u32 12 34" typed is "12 34": the inner blank makes the
    // reader refuse it, and the message can show all of it.
    const auto to = static_cast<size_t>(words.back().data() + words.back().size() - text.data());
    const std::string_view typed = text.substr(from, to - from);
    if (std::optional<ValueParse> number = NumberValue(*type, typed)) return *number;
    return NotANumber(*type, typed);
  }
  if (words.size() > 1) return {std::nullopt, "Unknown type " + Echo(words[0], 16) + ": use " + std::string(kTypeList)};
  // Tried before the test for letters, so "inf" and "nan" are values when lastType is a float.
  if (std::optional<ValueParse> number = NumberValue(lastType, words[0])) return *number;
  // One word that is no number: perhaps a type was meant.
  const char first = words[0][0];
  if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) {
    return {std::nullopt, "Not a number or a type: " + Echo(words[0], 8) + " (" + std::string(kTypeList) + ")"};
  }
  return NotANumber(lastType, words[0]);
}

}  // namespace quor
