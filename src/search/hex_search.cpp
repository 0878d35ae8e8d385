#include "search/hex_search.h"

#include "screen/prompt_line.h"
#include "screen/writers.h"
#include "search/search.h"

namespace quor {
namespace {

constexpr std::string_view kPrompt = "Search hex:";
// From the end of the prompt (column 14) to column 78, where the prompt line's
// blanks end: 22 bytes with spaces between them.
constexpr int kFieldWidth = 65;

std::optional<int> DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BytesFromHex(std::string_view text) {
  std::string bytes;
  std::optional<int> high;
  for (const char ch : text) {
    if (ch == ' ') continue;
    const std::optional<int> digit = DigitValue(ch);
    if (!digit) return std::nullopt;
    if (high) {
      bytes.push_back(static_cast<char>(*high * 16 + *digit));
      high.reset();
    } else {
      high = digit;
    }
  }
  if (high) return std::nullopt;
  return bytes;
}

std::string HexPairs(std::string_view bytes, size_t width) {
  std::string text;
  for (const char byte : bytes) {
    const size_t needed = text.empty() ? 2 : 3;
    if (text.size() + needed > width) break;
    if (!text.empty()) text += ' ';
    text += HexString(static_cast<uint8_t>(byte), 2);
  }
  return text;
}

void SearchHex(Editor& ed) {
  auto& s = ed.State;
  const auto valid = [](const std::string& text) { return BytesFromHex(text).has_value(); };
  const std::string answer = PromptInput(ed, 15, kPrompt, HexPairs(s.SearchText, kFieldWidth), kFieldWidth, valid);
  // ESC keeps what was typed, as F7 does, where it reads as bytes.
  if (const std::optional<std::string> bytes = BytesFromHex(answer)) s.SearchText = *bytes;
  if (s.InputAborted) {
    s.Redraw = true;
    return;
  }
  SearchNext(ed);
}

}  // namespace quor
