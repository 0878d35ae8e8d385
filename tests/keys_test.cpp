// SPDX-License-Identifier: MIT
// The key vocabulary against the codes the platform's key table gives each key:
// the one place outside core/keys.h that writes a key's number, so that a
// wrong number there cannot hide behind the name every other file uses.
#include "core/keys.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(KeyVocabulary, CodesAreThePcKeyboards) {
  struct Code {
    const char* name;
    uint8_t code, expected;
  } codes[] = {
      {"Enter", kKeyEnter, 13}, {"Ctrl-J", kKeyLineFeed, 10}, {"Backspace", kKeyBackspace, 8},
      {"ESC", kKeyEsc, 27},     {"Tab", kKeyTab, 9},          {"Ctrl-A", CtrlKey('A'), 1},
      {"Ctrl-C", kKeyBreak, 3}, {"Ctrl-P", kKeyCtrlP, 16},    {"Ctrl-Z", CtrlKey('Z'), 26},
      {"Ctrl-E", kKeyCtrlE, 5}, {"Ctrl-N", kKeyCtrlN, 14},    {"Ctrl-O", kKeyCtrlO, 15},
      {"Ctrl-R", kKeyCtrlR, 18}, {"Ctrl-T", kKeyCtrlT, 20},   {"Ctrl-V", kKeyCtrlV, 22},
      {"Space", kKeySpace, 32}, {"extended", kKeyExtended, 0},
  };
  for (const Code& c : codes) EXPECT_EQ(c.code, c.expected) << c.name;
  EXPECT_EQ(LetterOfCtrlKey(CtrlKey('K')), 'K');
  EXPECT_TRUE(IsCtrlLetter(1) && IsCtrlLetter(26) && !IsCtrlLetter(0) && !IsCtrlLetter(27));
}

TEST(KeyVocabulary, ScanCodesAreThePcKeyboards) {
  struct Scan {
    const char* name;
    uint8_t scan, expected;
  } scans[] = {
      {"F1", kScanF1, 59},           {"F10", kScanF10, 68},         {"F11", kScanF11, 133},
      {"F12", kScanF12, 134},        {"Home", kScanHome, 71},       {"Up", kScanUp, 72},
      {"PgUp", kScanPgUp, 73},       {"Left", kScanLeft, 75},       {"Right", kScanRight, 77},
      {"End", kScanEnd, 79},         {"Down", kScanDown, 80},       {"PgDn", kScanPgDn, 81},
      {"Ins", kScanIns, 82},         {"Del", kScanDel, 83},         {"Ctrl-Home", kScanCtrlHome, 119},
      {"Ctrl-End", kScanCtrlEnd, 117}, {"Shift-F7", kScanShiftF7, 90}, {"Shift-F8", kScanShiftF8, 91},
      {"Ctrl-Left", kScanCtrlLeft, 115}, {"Ctrl-Right", kScanCtrlRight, 116},
  };
  for (const Scan& s : scans) EXPECT_EQ(s.scan, s.expected) << s.name;
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(ScanOfFunctionKey(n), 58 + n) << "F" << n;
  EXPECT_EQ(ScanOfFunctionKey(11), 133);
  EXPECT_EQ(ScanOfFunctionKey(12), 134);
}

}  // namespace
}  // namespace quor
