// SPDX-License-Identifier: MIT
#include "search/hex_search.h"

#include <algorithm>

#include "core/text.h"
#include "search/search.h"

namespace quor {
namespace {

constexpr std::string_view kPrompt = "Search hex:";
// From the end of the prompt (column 14) to column 78, where the prompt line's
// blanks end: 22 bytes with spaces between them.
constexpr int kFieldWidth = 65;
constexpr char kAny = '?';

std::optional<int> HexDigit(char ch) { return DigitValue(static_cast<uint8_t>(ch), 16); }

}  // namespace

std::optional<HexText> BytesFromHex(std::string_view text) {
  HexText hex;
  std::optional<char> high;  // the first character of a pair
  for (const char ch : text) {
    if (ch == ' ') continue;
    if (ch != kAny && !HexDigit(ch)) return std::nullopt;
    if (!high) {
      high = ch;
      continue;
    }
    // A pair is two digits or two question marks, never one of each.
    if ((*high == kAny) != (ch == kAny)) return std::nullopt;
    const bool any = ch == kAny;
    hex.Bytes.push_back(any ? kAny : static_cast<char>(*HexDigit(*high) * 16 + *HexDigit(ch)));
    hex.Any.push_back(any);
    high.reset();
  }
  if (high) return std::nullopt;
  // Only ?? would match everywhere: as useless as an odd digit.
  if (!hex.Bytes.empty() && std::all_of(hex.Any.begin(), hex.Any.end(), [](bool any) { return any; })) {
    return std::nullopt;
  }
  return hex;
}

std::string HexPairs(std::string_view bytes, const std::vector<bool>& any, size_t width) {
  std::string text;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const size_t needed = text.empty() ? 2 : 3;
    if (text.size() + needed > width) break;
    if (!text.empty()) text += ' ';
    text += k < any.size() && any[k] ? std::string(2, kAny) : HexString(static_cast<uint8_t>(bytes[k]), 2);
  }
  return text;
}

void SearchHex(Editor& ed) {
  auto& s = ed.State;
  const auto valid = [](const std::string& text) { return BytesFromHex(text).has_value(); };
  const TypedLine answer = ed.Type(kPrompt, HexPairs(s.SearchText, s.SearchAnyByte, kFieldWidth), kFieldWidth, valid);
  // ESC keeps what was typed, as F7 does, where it reads as bytes.
  if (std::optional<HexText> hex = BytesFromHex(answer.Text)) {
    s.SearchText = std::move(hex->Bytes);
    s.SearchAnyByte = std::move(hex->Any);
    s.SearchTypedInHex = true;
  }
  if (answer.Escaped) {
    s.Redraw = true;
    return;
  }
  SearchNext(ed);
}

}  // namespace quor
