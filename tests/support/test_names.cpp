// SPDX-License-Identifier: MIT
#include "support/test_names.h"

#include <cctype>

namespace quor::test {

// Makes a name of letters, digits and underscores from a key script, for example "F2_Code27_x2F"
// from "F2 #27 /". Spaces become one underscore between tokens, and a character with no rule of
// its own is written as x and two hex digits, so that an underscore typed as a key (x5F) is not
// taken for a separator.
std::string KeysName(std::string_view keys) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  bool tokenStart = true;
  for (const char ch : keys) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == ' ') {
      tokenStart = true;
      continue;
    }
    if (tokenStart && !name.empty()) name += '_';
    const bool first = tokenStart;
    tokenStart = false;
    if (std::isalnum(byte) != 0) {
      name += ch;
    } else if (ch == '#' && first) {
      name += "Code";
    } else if (ch == '-' && !first) {
      continue;  // Ctrl-P, Ctrl-End
    } else {
      name += 'x';
      name += kHex[byte >> 4];
      name += kHex[byte & 15];
    }
  }
  return name.empty() ? "NoKeys" : name;
}

}  // namespace quor::test
