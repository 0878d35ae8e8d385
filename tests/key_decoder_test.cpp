// SPDX-License-Identifier: MIT
// Key decoding through real curses: the bytes real terminals send for each key,
// fed through a pipe into a screen of that terminal type.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string_view>
#include <string>
#include <vector>

#include "curses_pipe_screen.h"

namespace quor {

namespace {

using test::CursesPipeScreen;

constexpr PcKey Ch(uint8_t code) { return Plain(code); }
constexpr PcKey F(int n) { return Extended(ScanOfFunctionKey(n)); }
constexpr PcKey Ctrl(char letter) { return Plain(CtrlKey(letter)); }

constexpr PcKey kEsc = Ch(kKeyEsc), kEnter = Ch(kKeyEnter), kLineFeed = Ch(kKeyLineFeed),
                kBackspace = Ch(kKeyBackspace);
constexpr PcKey kHome = Extended(kScanHome), kUp = Extended(kScanUp), kPgUp = Extended(kScanPgUp),
                kLeft = Extended(kScanLeft), kRight = Extended(kScanRight), kEnd = Extended(kScanEnd),
                kDown = Extended(kScanDown), kPgDn = Extended(kScanPgDn), kIns = Extended(kScanIns),
                kDel = Extended(kScanDel);
constexpr PcKey kCtrlHome = Extended(kScanCtrlHome), kCtrlEnd = Extended(kScanCtrlEnd),
                kCtrlLeft = Extended(kScanCtrlLeft), kCtrlRight = Extended(kScanCtrlRight), kF11 = F(11),
                kF12 = F(12);
constexpr PcKey kShiftF7 = Extended(kScanShiftF7), kShiftF8 = Extended(kScanShiftF8);

// Typed after each case: a key of its own (Ctrl-\) that no case uses, and that
// no escape sequence can take as one of its bytes. Seeing it means the decoder
// has given out all the keys before it.
constexpr char kEndMark = 28;

struct KeyCase {
  const char* Name;
  // Bytes the terminal sends. Each chunk after the first is sent only once the
  // decoder has taken all of the one before and found nothing more.
  std::vector<std::string> Chunks;
  std::vector<PcKey> Expected;
};

struct TerminalCases {
  const char* Terminal;
  std::vector<KeyCase> Cases;
};

std::vector<PcKey> Decode(CursesPipeScreen& screen, KeyDecoder& decoder, const std::vector<std::string>& chunks) {
  std::vector<PcKey> keys;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const bool last = i + 1 == chunks.size();
    screen.Type(last ? chunks[i] + kEndMark : chunks[i]);
    // Generous waits: the bytes are in the pipe already, a wait ends early.
    for (int reads = 0; reads < 200; ++reads) {
      const KeyDecoder::Result result = decoder.Next(last ? 2000 : 150);
      if (result.What == KeyDecoder::Result::Kind::kTimeout) {
        if (last) ADD_FAILURE() << "the end mark never came";
        break;
      }
      if (result.What != KeyDecoder::Result::Kind::kKey) continue;
      if (last && result.Key == Ch(kEndMark)) return keys;
      keys.push_back(result.Key);
    }
  }
  return keys;
}

void RunCases(const char* terminal, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(terminal) + ": " + c.Name);
    CursesPipeScreen screen(terminal);
    KeyDecoder decoder(stdscr, screen.InputFd());
    EXPECT_EQ(Decode(screen, decoder, c.Chunks), c.Expected);
  }
}

const char* const kTerminals[] = {"xterm", "screen", "tmux-256color", "linux"};

// Every key the terminal's own terminfo entry describes, with the bytes the
// entry names for it.
struct KeyCapability {
  const char* Name;
  PcKey Key;
};
const KeyCapability kKeyCapabilities[] = {
    {"kf1", F(1)},       {"kf2", F(2)},        {"kf3", F(3)},       {"kf4", F(4)},         {"kf5", F(5)},
    {"kf6", F(6)},       {"kf7", F(7)},        {"kf8", F(8)},       {"kf9", F(9)},         {"kf10", F(10)},
    {"kf11", kF11},      {"kf12", kF12},       {"kcuu1", kUp},      {"kcud1", kDown},      {"kcuf1", kRight},
    {"kcub1", kLeft},    {"khome", kHome},     {"kend", kEnd},      {"kpp", kPgUp},        {"knp", kPgDn},
    {"kich1", kIns},     {"kdch1", kDel},      {"kent", kEnter},    {"kHOM5", kCtrlHome},  {"kEND5", kCtrlEnd},
    {"kLFT5", kCtrlLeft}, {"kRIT5", kCtrlRight},
};

// What terminals send that the entry in use may not describe: a terminal often
// runs under a TERM that names another one (cursor keys in normal mode, the
// VT220's and the Linux console's function keys, rxvt's keys, xterm's
// modified keys, the application keypad).
const std::vector<TerminalCases> kForeignKeys = {
    {"xterm",
     {
         {"arrows, normal mode", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {kUp, kDown, kRight, kLeft}},
         {"Home, End, normal mode", {"\x1b[H\x1b[F"}, {kHome, kEnd}},
         {"rxvt's Home, End and Control keys", {"\x1b[7~\x1b[8~\x1b[7^\x1b[8^\x1bOd\x1bOc"},
          {kHome, kEnd, kCtrlHome, kCtrlEnd, kCtrlLeft, kCtrlRight}},
         {"Linux console's F1..F5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {F(1), F(2), F(3), F(4), F(5)}},
         {"VT220 F1..F4", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {F(1), F(2), F(3), F(4)}},
     }},
    {"screen",
     {
         {"F1..F4, VT220 form", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {F(1), F(2), F(3), F(4)}},
         {"arrows, normal mode", {"\x1b[A\x1b[D"}, {kUp, kLeft}},
         {"Home, End of an xterm", {"\x1b[H\x1b[F"}, {kHome, kEnd}},
         {"Ctrl-Home, Ctrl-End, Ctrl-arrows of an xterm", {"\x1b[1;5H\x1b[1;5F\x1b[1;5D\x1b[1;5C"},
          {kCtrlHome, kCtrlEnd, kCtrlLeft, kCtrlRight}},
         {"keypad Enter", {"\x1bOM"}, {kEnter}},
         {"Shift-F7, Shift-F8 of an xterm", {"\x1b[18;2~\x1b[19;2~"}, {kShiftF7, kShiftF8}},
     }},
    {"tmux-256color",
     {
         {"F1..F4, VT220 form", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {F(1), F(2), F(3), F(4)}},
         {"arrows, normal mode", {"\x1b[B\x1b[C"}, {kDown, kRight}},
         {"Home, End of an xterm", {"\x1bOH\x1bOF"}, {kHome, kEnd}},
         {"keypad Enter and digits", {"\x1bOM\x1bOq\x1bOp"}, {kEnter, Ch('1'), Ch('0')}},
     }},
    {"linux",
     {
         {"F1..F4 of an xterm", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {F(1), F(2), F(3), F(4)}},
         {"Ctrl-Home, Ctrl-End, Ctrl-arrows of an xterm", {"\x1b[1;5H\x1b[1;5F\x1b[1;5D\x1b[1;5C"},
          {kCtrlHome, kCtrlEnd, kCtrlLeft, kCtrlRight}},
         {"Shift-F7, Shift-F8 of an xterm", {"\x1b[18;2~\x1b[19;2~"}, {kShiftF7, kShiftF8}},
     }},
};

// The shifted function keys: twelve to a level on xterm and tmux (Shift-F7 is
// kf19), ten on the Linux console (Shift-F7 is kf17). Their neighbours are keys
// no command uses.
struct ShiftedKey {
  const char* Terminal;
  const char* Capability;
  std::vector<PcKey> Expected;
};
const ShiftedKey kShiftedKeys[] = {
    {"xterm", "kf19", {kShiftF7}},         {"xterm", "kf20", {kShiftF8}},
    {"xterm", "kf17", {}},                 {"xterm", "kf21", {}},
    {"tmux-256color", "kf19", {kShiftF7}}, {"tmux-256color", "kf20", {kShiftF8}},
    {"tmux-256color", "kf18", {}},         {"linux", "kf17", {kShiftF7}},
    {"linux", "kf18", {kShiftF8}},         {"linux", "kf19", {}},
    {"linux", "kf16", {}},
};

// The same on every terminal: plain characters, control keys and the handling of ESC.
const std::vector<KeyCase> kCommonCases = {
    {"ESC alone", {"\x1b", ""}, {kEsc}},
    {"ESC alone, then a digit later", {"\x1b", "1"}, {kEsc, Ch('1')}},
    {"ESC alone, then '[' later", {"\x1b", "[A"}, {kEsc, Ch('['), Ch('A')}},
    {"ESC twice", {"\x1b\x1b", ""}, {kEsc, kEsc}},
    {"Alt-1 .. Alt-9, Alt-0",
     {"\x1b" "1" "\x1b" "2" "\x1b" "3" "\x1b" "4" "\x1b" "5" "\x1b" "6" "\x1b" "7" "\x1b" "8" "\x1b" "9" "\x1b" "0"},
     {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10)}},
    // Alt with any other printable key: one key that no command uses.
    {"Alt with a letter", {"\x1bx"}, {}},
    {"Alt with a letter, then text", {"\x1bqab"}, {Ch('a'), Ch('b')}},
    {"Alt with a capital letter", {"\x1bQ" "c"}, {Ch('c')}},
    {"Alt with a space", {"\x1b " "d"}, {Ch('d')}},
    {"Alt with punctuation", {"\x1b.\x1b!\x1b~\x1b]\x1b;" "e"}, {Ch('e')}},
    {"Alt with a character from UTF-8", {"\x1b\xc3\xa9" "f"}, {Ch('f')}},
    {"Alt with '[' and nothing after it", {"\x1b[", ""}, {}},
    {"ESC, then Enter", {"\x1b\r"}, {kEsc, kEnter}},
    {"ESC, then Backspace", {"\x1b\x7f"}, {kEsc, kBackspace}},
    {"ESC before a known sequence", {"\x1b\x1bOP"}, {kEsc, F(1)}},
    {"unknown CSI sequence", {"\x1b[99z"}, {}},
    {"unknown CSI sequence, then text", {"\x1b[1;5A" "ab"}, {Ch('a'), Ch('b')}},
    {"CSI sequence with intermediates", {"\x1b[?1;2$yZ"}, {Ch('Z')}},
    {"a terminal's answer to a query", {"\x1b[?62;22c" "k"}, {Ch('k')}},
    {"bracketed paste marks", {"\x1b[200~" "hi" "\x1b[201~"}, {Ch('h'), Ch('i')}},
    {"unknown SS3 sequence", {"\x1bOz" "c"}, {Ch('c')}},
    {"unknown Linux console sequence", {"\x1b[[Z" "d"}, {Ch('d')}},
    {"sequence cut off", {"\x1b[12", ""}, {}},
    {"sequence cut off by a key", {"\x1b[12\x1bOA"}, {kUp}},
    {"letters and digits", {"aZ09 ~"}, {Ch('a'), Ch('Z'), Ch('0'), Ch('9'), Ch(' '), Ch('~')}},
    {"UTF-8 characters with glyphs", {"\xc3\xa9\xc3\xbc\xe2\x96\x91\xc3\x87"}, {Ch(130), Ch(129), Ch(176), Ch(128)}},
    {"characters without a glyph", {"\xe2\x82\xac" "a" "\xe4\xb8\xad"}, {Ch('a')}},
    // Bytes that make no UTF-8 character are left out, and only they.
    {"a byte that makes no character, then keys", {"\xe9" "ab"}, {Ch('a'), Ch('b')}},
    {"a character cut short, then a key", {"\xc3" "x" "\xc3\xa9"}, {Ch('x'), Ch(130)}},
    {"a stray continuation byte", {"\x80" "y"}, {Ch('y')}},
    {"a character cut short by a key sequence", {"\xe2\x96" "\x1bOA"}, {kUp}},
    {"a character cut short, then Alt-1", {"\xc3" "\x1b" "1"}, {F(1)}},
    {"Enter (CR) and Ctrl-J (LF)", {"\r\n\r"}, {kEnter, kLineFeed, kEnter}},
    {"Backspace as DEL and as BS", {"\x7f\x08"}, {kBackspace, kBackspace}},
    {"Ctrl-A, Ctrl-P, Ctrl-Z, Tab", {"\x01\x10\x1a\t"}, {Ctrl('A'), Ctrl('P'), Ctrl('Z'), Ch(kKeyTab)}},
    {"Ctrl-C, Ctrl-S, Ctrl-Q arrive as keys", {"\x03\x13\x11"}, {Ctrl('C'), Ctrl('S'), Ctrl('Q')}},
    {"Ctrl-N and Ctrl-R, the walk to the differences", {"\x0e\x12"}, {Ctrl('N'), Ctrl('R')}},
    // The value row's and the typed value's keys; Ctrl-V is the literal-next key of a cooked terminal.
    {"Ctrl-T, Ctrl-E, Ctrl-V arrive as keys", {"\x14\x05\x16"}, {Ctrl('T'), Ctrl('E'), Ctrl('V')}},
    {"Ctrl-O, the way back after a jump", {"\x0f"}, {Ctrl('O')}},
    // The places' keys: Ctrl-G, and the prefixes with each of their second keys,
    // plain and with Ctrl (Ctrl-M is Enter's code, Ctrl-G the bell's).
    {"Ctrl-G, Ctrl-K and Ctrl-Q with their second keys",
     {"\x07" "\x0b" "0" "\x0b" "9" "\x11" "5" "\x11" "m" "\x11" "M" "\x11\x0d" "\x11" "g" "\x11\x07"},
     {Ctrl('G'), Ctrl('K'), Ch('0'), Ctrl('K'), Ch('9'), Ctrl('Q'), Ch('5'), Ctrl('Q'), Ch('m'), Ctrl('Q'), Ch('M'),
      Ctrl('Q'), kEnter, Ctrl('Q'), Ch('g'), Ctrl('Q'), Ctrl('G')}},
    {"Ctrl-V before a key sequence", {"\x16\x1bOA"}, {Ctrl('V'), kUp}},
    {"NUL gives nothing", {std::string("\0x", 2)}, {Ch('x')}},
};

// One test per terminal type, so that a failure names its terminal and the
// terminals run side by side.
class KeyDecoderOn : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyDecoderOn, EveryKeyOfItsOwnEntry) {
  const char* terminal = GetParam();
  CursesPipeScreen screen(terminal);
  KeyDecoder decoder(stdscr, screen.InputFd());
  int described = 0;
  for (const KeyCapability& key : kKeyCapabilities) {
    const std::string bytes = test::TerminfoString(key.Name);
    if (bytes.empty()) continue;
    ++described;
    SCOPED_TRACE(std::string(terminal) + ": " + key.Name);
    EXPECT_EQ(Decode(screen, decoder, {bytes}), std::vector<PcKey>{key.Key});
  }
  // F1..F12, the arrows and the six editing keys at the least.
  EXPECT_GE(described, 22) << terminal;
}

TEST_P(KeyDecoderOn, ShiftF7AndShiftF8FromItsOwnEntry) {
  int checked = 0;
  for (const ShiftedKey& key : kShiftedKeys) {
    if (std::string_view(key.Terminal) != GetParam()) continue;
    ++checked;
    SCOPED_TRACE(std::string(key.Terminal) + ": " + key.Capability);
    CursesPipeScreen screen(key.Terminal);
    KeyDecoder decoder(stdscr, screen.InputFd());
    const std::string bytes = test::TerminfoString(key.Capability);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(Decode(screen, decoder, {bytes}), key.Expected);
  }
  if (checked == 0) GTEST_SKIP() << GetParam() << "'s entry names no shifted function keys";
}

TEST_P(KeyDecoderOn, WhatOtherTerminalsSendUnderItsEntry) {
  const auto found = std::find_if(kForeignKeys.begin(), kForeignKeys.end(),
                                  [](const TerminalCases& t) { return std::string_view(t.Terminal) == GetParam(); });
  ASSERT_NE(found, kForeignKeys.end()) << "no cases for " << GetParam();
  RunCases(found->Terminal, found->Cases);
}

TEST_P(KeyDecoderOn, CharactersControlKeysAndEscape) { RunCases(GetParam(), kCommonCases); }

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoderOn, ::testing::ValuesIn(kTerminals), [](const auto& param_info) {
  std::string name = param_info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

TEST(KeyDecoder, ATerminalThatHasGoneIsToldFromOneThatIsQuiet) {
  CursesPipeScreen screen("xterm");
  KeyDecoder decoder(stdscr, screen.InputFd());
  EXPECT_EQ(decoder.Next(0).What, KeyDecoder::Result::Kind::kTimeout) << "nothing typed yet";
  screen.Type("a\x1b");
  screen.Hangup();
  const KeyDecoder::Result typed = decoder.Next(2000);
  EXPECT_EQ(typed.What, KeyDecoder::Result::Kind::kKey) << "what was typed before comes first";
  EXPECT_EQ(typed.Key, Ch('a'));
  EXPECT_EQ(decoder.Next(2000).Key, kEsc);
  for (int read = 0; read < 3; ++read) {
    EXPECT_EQ(decoder.Next(2000).What, KeyDecoder::Result::Kind::kGone) << "and stays gone";
  }
}

TEST(KeyDecoder, PollingGivesOnlyWhatIsTyped) {
  CursesPipeScreen screen("xterm");
  KeyDecoder decoder(stdscr, screen.InputFd());
  EXPECT_EQ(decoder.Next(0).What, KeyDecoder::Result::Kind::kTimeout);
  screen.Type("a");
  const KeyDecoder::Result result = decoder.Next(0);
  EXPECT_EQ(result.What, KeyDecoder::Result::Kind::kKey);
  EXPECT_EQ(result.Key, Ch('a'));
  EXPECT_EQ(decoder.Next(0).What, KeyDecoder::Result::Kind::kTimeout);
}

}  // namespace
}  // namespace quor
