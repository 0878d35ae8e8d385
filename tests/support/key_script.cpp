// SPDX-License-Identifier: MIT
#include "support/key_script.h"

#include <map>
#include <stdexcept>
#include <string>

#include "console/cp437.h"

namespace quor::test {
namespace {

PcKey Extended(int scan) { return PcKey{0, static_cast<uint8_t>(scan)}; }
PcKey Code(int code) { return PcKey{static_cast<uint8_t>(code), 0}; }

const std::map<std::string, PcKey, std::less<>>& Names() {
  static const auto* names = [] {
    auto* m = new std::map<std::string, PcKey, std::less<>>{
        {"Home", Extended(71)},      {"Up", Extended(72)},        {"PgUp", Extended(73)},
        {"Left", Extended(75)},      {"Right", Extended(77)},     {"End", Extended(79)},
        {"Down", Extended(80)},      {"PgDn", Extended(81)},      {"Ins", Extended(82)},
        {"Del", Extended(83)},       {"Ctrl-Home", Extended(119)}, {"Ctrl-End", Extended(117)},
        {"Ctrl-Left", Extended(115)}, {"Ctrl-Right", Extended(116)}, {"F11", Extended(133)},
        {"F12", Extended(134)},      {"Esc", Code(27)},           {"Enter", Code(13)},
        {"Tab", Code(9)},            {"Backspace", Code(8)},      {"Space", Code(32)},
        {"Shift-F7", Extended(90)},  {"Shift-F8", Extended(91)},
    };
    for (int k = 1; k <= 10; ++k) (*m)["F" + std::to_string(k)] = Extended(58 + k);
    for (char c = 'A'; c <= 'Z'; ++c) (*m)[std::string("Ctrl-") + c] = Code(c - 'A' + 1);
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
      keys.push_back(Code(std::stoi(std::string(token.substr(1)))));
    } else {
      const std::string codes = ToScreenText(token);
      if (codes.size() != 1) throw std::invalid_argument("unknown key name: " + std::string(token));
      keys.push_back(Code(static_cast<uint8_t>(codes[0])));
    }
  }
  return keys;
}

std::string Spelled(std::string_view text) {
  std::string script;
  for (const char c : text) {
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
