// SPDX-License-Identifier: MIT
#include "core/text.h"

#include "core/cp437.h"

namespace quor {

// Turns numbers and file names into the text that the screen and messages show. The functions keep
// no state; HexNumber works out how many digits a value needs and leaves the writing to HexString.
// In DigitValue the value starts out equal to the base, so a character that is no digit, or a
// letter in base 10, fails the one test at the end.
std::optional<int> DigitValue(uint8_t ch, int base) {
  int value = base;
  if (ch >= '0' && ch <= '9') value = ch - '0';
  if (ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  if (value >= base) return std::nullopt;
  return value;
}

std::string HexString(int64_t value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  // Unsigned, so a negative value gives its two's complement digits: -1 in 4 digits is FFFF.
  auto rest = static_cast<uint64_t>(value);
  for (int k = digits - 1; k >= 0; --k) {
    text[static_cast<size_t>(k)] = HexDigits[rest % 16];
    rest /= 16;
  }
  return text;
}

std::string DecimalString(int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string HexNumber(int64_t value, int digits) {
  int needed = 1;
  // One digit is counted beforehand, so 0 still gets one; 0x1F4 takes two more rounds and needs 3.
  for (auto rest = static_cast<uint64_t>(value) >> 4; rest != 0; rest >>= 4) ++needed;
  return HexString(value, needed > digits ? needed : digits);
}

std::string InBinaryUnits(int64_t value) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  const auto bytes = static_cast<uint64_t>(value < 0 ? 0 : value);
  int unit = 0;
  while (unit < 6 && bytes >> (10 * (unit + 1)) != 0) ++unit;
  const int shift = 10 * unit;
  const uint64_t whole = bytes >> shift;
  std::string text = std::to_string(whole);
  if (unit > 0 && text.size() < 3) {
    // Long division of the remainder, one decimal at a time, so that nothing
    // overflows even for exbibytes: the remainder stays below 2^60.
    const uint64_t mask = (uint64_t{1} << shift) - 1;
    // 1536 bytes: whole is 1 and rest 512; 5120 gives the digit 5 and leaves 0, hence "1.50 KiB".
    uint64_t rest = bytes & mask;
    const size_t decimals = 3 - text.size();
    text += '.';
    for (size_t k = 0; k < decimals; ++k) {
      rest *= 10;
      text += static_cast<char>('0' + (rest >> shift));
      rest &= mask;
    }
  }
  return text + " " + kUnits[unit];
}

std::string DisplayName(std::string_view fileName, size_t width) {
  const size_t slash = fileName.rfind('/');
  const std::string name = ToScreenText(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  if (name.size() <= width) return name;
  // Keep both the start and the extension in view.
  const size_t end = (width - 1) / 2;
  // For width 31: 15 characters, the "~", then the last 15.
  return name.substr(0, width - 1 - end) + "~" + name.substr(name.size() - end);
}

}  // namespace quor
