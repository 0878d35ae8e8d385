// SPDX-License-Identifier: MIT
#include "search/not_found.h"

#include "search/hex_search.h"

namespace quor {
namespace {

constexpr const char* kLabel = "Not found: ";
// From column 14, after the label, to column 78, where the prompt line's blanks end.
constexpr size_t kTextWidth = 65;

}  // namespace

void SayNotFound(Editor& ed) {
  auto& s = ed.State;
  std::string text = s.SearchTypedInHex ? HexPairs(s.SearchText, s.SearchAnyByte, kTextWidth) : s.SearchText;
  if (text.size() > kTextWidth) text.resize(kTextWidth);
  ed.Ui.Note(kLabel, text);
}

}  // namespace quor
