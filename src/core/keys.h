// SPDX-License-Identifier: MIT
#pragma once
// Every key the program reads, by name, as the PC keyboard gives it: a
// character code, or the code 0 and a scan code for an extended key. No other
// file writes a key's number.
#include <cstdint>

namespace quor {

// A key as the PC keyboard gives it: Code 0 is an extended key whose Scan says which.
struct PcKey {
  uint8_t Code = 0;
  uint8_t Scan = 0;
  bool operator==(const PcKey&) const = default;
};

// The code that says an extended key's scan code comes next.
inline constexpr uint8_t kKeyExtended = 0;

// Ctrl-A is 1 .. Ctrl-Z 26; the capital letter names the key.
constexpr uint8_t CtrlKey(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }
constexpr bool IsCtrlLetter(uint8_t code) { return code >= CtrlKey('A') && code <= CtrlKey('Z'); }
// The letter of a control code: Ctrl-B is B.
constexpr char LetterOfCtrlKey(uint8_t code) { return static_cast<char>('A' + code - 1); }

inline constexpr uint8_t kKeyBreak = CtrlKey('C');  // ends the program at once
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyLineFeed = 10;  // Ctrl-J, apart from Enter
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeySpace = 32;  // the first printable code
inline constexpr uint8_t kKeyCtrlE = CtrlKey('E');
inline constexpr uint8_t kKeyCtrlN = CtrlKey('N');
inline constexpr uint8_t kKeyCtrlO = CtrlKey('O');
inline constexpr uint8_t kKeyCtrlP = CtrlKey('P');  // the next key's code is typed as a character
inline constexpr uint8_t kKeyCtrlR = CtrlKey('R');
inline constexpr uint8_t kKeyCtrlT = CtrlKey('T');
inline constexpr uint8_t kKeyCtrlV = CtrlKey('V');

// What terminals send for Backspace besides 8; the key decoder gives kKeyBackspace for it.
inline constexpr int kTerminalDelete = 127;

// Scan codes of the extended keys.
inline constexpr uint8_t kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63, kScanF6 = 64,
                         kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68, kScanF11 = 133, kScanF12 = 134;
inline constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
                         kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;
inline constexpr uint8_t kScanShiftF7 = 90, kScanShiftF8 = 91;
inline constexpr uint8_t kScanCtrlLeft = 115, kScanCtrlRight = 116, kScanCtrlEnd = 117, kScanCtrlHome = 119;
// F1 .. F12 by number.
constexpr uint8_t ScanOfFunctionKey(int n) {
  return static_cast<uint8_t>(n <= 10 ? kScanF1 + (n - 1) : kScanF11 + (n - 11));
}

constexpr PcKey Plain(uint8_t code) { return PcKey{code, 0}; }
constexpr PcKey Extended(uint8_t scanCode) { return PcKey{kKeyExtended, scanCode}; }

}  // namespace quor
