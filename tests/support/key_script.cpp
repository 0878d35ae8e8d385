// SPDX-License-Identifier: MIT
#include "support/key_script.h"

#include <map>
#include <stdexcept>
#include <string>

#include "core/cp437.h"

namespace quor::test {
namespace {

// Turns a written script into PC keys, and plain text into such a script. ParseKeyScript splits at
// spaces and newlines and tries each token as a name from the table below, then as a # code, then
// as one character. Spelled makes scripts that ParseKeyScript can read.
const std::map<std::string, PcKey, std::less<>>& Names() {
  // Built on first use and never destroyed; std::less<> lets find take a string_view without
  // making a string.
  static const auto* names = [] {
    auto* m = new std::map<std::string, PcKey, std::less<>>{
        {"Home", Extended(kScanHome)},          {"Up", Extended(kScanUp)},
        {"PgUp", Extended(kScanPgUp)},          {"Left", Extended(kScanLeft)},
        {"Right", Extended(kScanRight)},        {"End", Extended(kScanEnd)},
        {"Down", Extended(kScanDown)},          {"PgDn", Extended(kScanPgDn)},
        {"Ins", Extended(kScanIns)},            {"Del", Extended(kScanDel)},
        {"Ctrl-Home", Extended(kScanCtrlHome)}, {"Ctrl-End", Extended(kScanCtrlEnd)},
        {"Ctrl-Left", Extended(kScanCtrlLeft)}, {"Ctrl-Right", Extended(kScanCtrlRight)},
        {"Shift-F7", Extended(kScanShiftF7)},   {"Shift-F8", Extended(kScanShiftF8)},
        {"Esc", Plain(kKeyEsc)},                {"Enter", Plain(kKeyEnter)},
        {"Tab", Plain(kKeyTab)},                {"Backspace", Plain(kKeyBackspace)},
        {"Space", Plain(kKeySpace)},
    };
    for (int k = 1; k <= 12; ++k) (*m)["F" + std::to_string(k)] = Extended(ScanOfFunctionKey(k));
    for (char c = 'A'; c <= 'Z'; ++c) (*m)[std::string("Ctrl-") + c] = Plain(CtrlKey(c));
    return m;
  }();
  return *names;
}

}  // namespace

std::vector<PcKey> ParseKeyScript(std::string_view script) {
  std::vector<PcKey> keys;
  size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ' || script[i] == '\n') {
      ++i;
      continue;
    }
    size_t end = script.find_first_of(" \n", i);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view token = script.substr(i, end - i);
    i = end;
    if (auto it = Names().find(token); it != Names().end()) {
      keys.push_back(it->second);
    } else if (token.size() > 1 && token[0] == '#') {
      // #27 gives character code 27; a lone # fails the length test and goes on as an ordinary
      // character.
      keys.push_back(Plain(static_cast<uint8_t>(std::stoi(std::string(token.substr(1))))));
    } else {
      const std::string codes = ToScreenText(token);
      // A longer token that is no name ends here, so a misspelt key such as "PgDwn" throws rather
      // than being typed letter by letter.
      if (codes.size() != 1) throw std::invalid_argument("unknown key name: " + std::string(token));
      keys.push_back(Plain(static_cast<uint8_t>(codes[0])));
    }
  }
  return keys;
}

std::string Spelled(std::string_view text) {
  std::string script;
  for (const char c : text) {
    // The space keeps characters apart as tokens: "F2" becomes "F 2", two typed characters, not
    // the function key.
    if (!script.empty()) script += ' ';
    if (c == ' ') {
      script += "Space";
    } else {
      script += c;
    }
  }
  return script;
}

}  // namespace quor::test
