#include "screen/writers.h"

namespace quor {

constexpr size_t kMaxText = 80;

void WriteText(Console& con, std::string_view text) { con.ConsoleWrite(text.substr(0, kMaxText)); }

void WriteLine(Console& con, std::string_view text) {
  WriteText(con, text);
  con.ConsoleWriteLine();
}

std::string HexString(int64_t value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  auto rest = static_cast<uint64_t>(value);
  for (int k = digits - 1; k >= 0; --k) {
    text[static_cast<size_t>(k)] = HexDigits[rest % 16];
    rest /= 16;
  }
  return text;
}

std::string HexNumber(int64_t value, int digits) {
  int needed = 1;
  for (auto rest = static_cast<uint64_t>(value) >> 4; rest != 0; rest >>= 4) ++needed;
  return HexString(value, needed > digits ? needed : digits);
}

}  // namespace quor
