// SPDX-License-Identifier: MIT
#include "console/key_decoder.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <climits>
#include <cwchar>
#include <string>

#include "core/cp437.h"

namespace quor {
namespace {

// Codes of our own for sequences we bind; far above the ones curses gives to
// the extended capabilities of a terminfo entry (KEY_MAX and a few hundred).
constexpr int kFirstOwnCode = 0x2000;
// An escape sequence longer than this is not one a key sends.
constexpr int kLongestSequence = 32;
// Reads that fail in a row, with bytes waiting, before the terminal counts as gone.
constexpr int kFailedReadsForGone = 3;

constexpr PcKey kHome = Extended(kScanHome), kUp = Extended(kScanUp), kPgUp = Extended(kScanPgUp),
                kLeft = Extended(kScanLeft), kRight = Extended(kScanRight), kEnd = Extended(kScanEnd),
                kDown = Extended(kScanDown), kPgDn = Extended(kScanPgDn), kIns = Extended(kScanIns),
                kDel = Extended(kScanDel);
constexpr PcKey kCtrlHome = Extended(kScanCtrlHome), kCtrlEnd = Extended(kScanCtrlEnd),
                kCtrlLeft = Extended(kScanCtrlLeft), kCtrlRight = Extended(kScanCtrlRight);
constexpr PcKey FunctionKey(int n) { return Extended(ScanOfFunctionKey(n)); }
constexpr PcKey kShiftF7 = Extended(kScanShiftF7), kShiftF8 = Extended(kScanShiftF8);
constexpr PcKey kEnter = Plain(kKeyEnter), kBackspace = Plain(kKeyBackspace), kEscape = Plain(kKeyEsc);

// Extended terminfo capabilities for keys curses has no name of its own for.
struct NamedKey {
  const char* Capability;
  PcKey Key;
};
constexpr NamedKey kNamedKeys[] = {
    {"kHOM5", kCtrlHome}, {"kEND5", kCtrlEnd}, {"kLFT5", kCtrlLeft}, {"kRIT5", kCtrlRight}};

// What common terminals send, in terminfo notation (\E is ESC), bound where the
// entry in use does not know the sequence: terminals often run under a TERM that
// describes another one (xterm, tmux and screen, the Linux console, rxvt).
struct KnownSequence {
  const char* Sequence;
  PcKey Key;
};
constexpr KnownSequence kKnownSequences[] = {
    // Cursor and editing keys, in normal and in application mode.
    {"\\E[H", kHome}, {"\\EOH", kHome}, {"\\E[1~", kHome}, {"\\E[7~", kHome},
    {"\\E[F", kEnd}, {"\\EOF", kEnd}, {"\\E[4~", kEnd}, {"\\E[8~", kEnd},
    {"\\E[A", kUp}, {"\\EOA", kUp}, {"\\E[B", kDown}, {"\\EOB", kDown},
    {"\\E[C", kRight}, {"\\EOC", kRight}, {"\\E[D", kLeft}, {"\\EOD", kLeft},
    {"\\E[5~", kPgUp}, {"\\E[6~", kPgDn}, {"\\E[2~", kIns}, {"\\E[3~", kDel},
    // Control with Home, End and the horizontal arrows (xterm, rxvt, older xterm).
    {"\\E[1;5H", kCtrlHome}, {"\\E[7^", kCtrlHome},
    {"\\E[1;5F", kCtrlEnd}, {"\\E[8^", kCtrlEnd},
    {"\\E[1;5D", kCtrlLeft}, {"\\EOd", kCtrlLeft}, {"\\E[5D", kCtrlLeft},
    {"\\E[1;5C", kCtrlRight}, {"\\EOc", kCtrlRight}, {"\\E[5C", kCtrlRight},
    // Function keys: xterm's SS3 form, the VT220 form, the Linux console's.
    {"\\EOP", FunctionKey(1)}, {"\\EOQ", FunctionKey(2)}, {"\\EOR", FunctionKey(3)}, {"\\EOS", FunctionKey(4)},
    {"\\E[11~", FunctionKey(1)}, {"\\E[12~", FunctionKey(2)}, {"\\E[13~", FunctionKey(3)},
    {"\\E[14~", FunctionKey(4)}, {"\\E[15~", FunctionKey(5)},
    {"\\E[[A", FunctionKey(1)}, {"\\E[[B", FunctionKey(2)}, {"\\E[[C", FunctionKey(3)},
    {"\\E[[D", FunctionKey(4)}, {"\\E[[E", FunctionKey(5)},
    {"\\E[17~", FunctionKey(6)}, {"\\E[18~", FunctionKey(7)}, {"\\E[19~", FunctionKey(8)},
    {"\\E[20~", FunctionKey(9)}, {"\\E[21~", FunctionKey(10)},
    {"\\E[23~", FunctionKey(11)}, {"\\E[24~", FunctionKey(12)},
    // Shift-F7 and Shift-F8 as xterm sends them, and tmux under any TERM.
    {"\\E[18;2~", kShiftF7}, {"\\E[19;2~", kShiftF8},
    // The keypad in application mode, which keypad() asks for.
    {"\\EOM", kEnter}, {"\\EOj", Plain('*')}, {"\\EOk", Plain('+')}, {"\\EOl", Plain(',')},
    {"\\EOm", Plain('-')}, {"\\EOn", Plain('.')}, {"\\EOo", Plain('/')}, {"\\EOX", Plain('=')},
    {"\\EOp", Plain('0')}, {"\\EOq", Plain('1')}, {"\\EOr", Plain('2')}, {"\\EOs", Plain('3')},
    {"\\EOt", Plain('4')}, {"\\EOu", Plain('5')}, {"\\EOv", Plain('6')}, {"\\EOw", Plain('7')},
    {"\\EOx", Plain('8')}, {"\\EOy", Plain('9')},
};

std::string FromTerminfoNotation(const char* text) {
  std::string bytes;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '\\' && p[1] == 'E') {
      bytes.push_back(static_cast<char>(kKeyEsc));
      ++p;
    } else {
      bytes.push_back(*p);
    }
  }
  return bytes;
}

bool IsCapability(const char* value) { return value != nullptr && value != reinterpret_cast<char*>(-1); }

// Which of the entry's function keys is Shift-F1: kf13 where the shifted keys
// are the plain ones with xterm's shift parameter (twelve keys to a level),
// kf11 otherwise, as on the Linux console, rxvt and the VT220 (ten to a level).
int ShiftedF1() {
  const char* f7 = tigetstr("kf7");
  const char* shiftedF7 = tigetstr("kf19");
  if (!IsCapability(f7) || !IsCapability(shiftedF7)) return 11;
  std::string withShift = f7;
  if (withShift.empty()) return 11;
  withShift.insert(withShift.size() - 1, ";2");
  return withShift == shiftedF7 ? 13 : 11;
}

}  // namespace

KeyDecoder::KeyDecoder(WINDOW* window, int inputFd)
    : window_(window), inputFd_(inputFd), shiftF7Code_(KEY_F(ShiftedF1() + 6)) {}

// At the first read rather than at the start: teaching curses the terminal's
// keys and our sequences cost some 30 us before the first screen, and no key is
// read before. The keypad is switched to application mode here too; what was
// typed meanwhile is decoded in either mode.
void KeyDecoder::BindSequences() {
  bound_ = true;
  keypad(window_, TRUE);
  set_escdelay(kEscDelayMs);
  // The Linux console names Ctrl-Z its suspend key; in raw mode it is simply the
  // PC's Ctrl-Z, so the byte must come through as typed.
  const char* suspend = tigetstr("kspd");
  if (IsCapability(suspend) && suspend[0] != '\0' && suspend[1] == '\0') define_key(suspend, 0);
  for (const NamedKey& named : kNamedKeys) {
    const char* value = tigetstr(named.Capability);
    if (!IsCapability(value)) continue;
    const int code = key_defined(value);
    if (code > 0) boundCodes_.emplace_back(code, named.Key);
  }
  int code = kFirstOwnCode;
  for (const KnownSequence& known : kKnownSequences) {
    const std::string sequence = FromTerminfoNotation(known.Sequence);
    // Bound already (by the terminfo entry or an earlier line), or in the way of a longer one.
    if (key_defined(sequence.c_str()) != 0) continue;
    if (define_key(sequence.c_str(), code) == OK) {
      boundCodes_.emplace_back(code, known.Key);
      ++code;
    }
  }
}

KeyDecoder::Raw KeyDecoder::Read(int waitMs) {
  if (pushedBack_) {
    const Raw raw = *pushedBack_;
    pushedBack_.reset();
    return raw;
  }
  const int got = ReadByte(waitMs);
  if (got == ERR) return InputGone() ? Raw{Raw::Kind::kGone, 0} : Raw{};
  failedReads_ = 0;
  if (got >= KEY_MIN) return Raw{Raw::Kind::kCode, got};
  if (got < 0x80) return Raw{Raw::Kind::kChar, got};
  return Character(got);
}

int KeyDecoder::ReadByte(int waitMs) {
  if (pendingByte_) {
    const int byte = *pendingByte_;
    pendingByte_.reset();
    return byte;
  }
  wtimeout(window_, waitMs);
  return wgetch(window_);
}

// The characters of the locale are put together here rather than by curses,
// which drops whatever arrived with a byte that makes no character (a Latin-1
// letter from a terminal set up for it, say), the keys typed after it included.
// Here only the broken character is left out.
KeyDecoder::Raw KeyDecoder::Character(int firstByte) {
  std::mbstate_t state{};
  int byte = firstByte;
  for (int count = 0;; ++count) {
    const char ch = static_cast<char>(byte);
    wchar_t wide = 0;
    const size_t used = std::mbrtowc(&wide, &ch, 1, &state);
    if (used != static_cast<size_t>(-1) && used != static_cast<size_t>(-2)) {
      return Raw{Raw::Kind::kChar, static_cast<int>(wide)};
    }
    if (used == static_cast<size_t>(-1)) {
      if (count > 0) pendingByte_ = byte;
      return Raw{Raw::Kind::kDropped, 0};
    }
    // The rest of a character comes at once, as the rest of a key sequence does.
    byte = ReadByte(kEscDelayMs);
    if (byte == ERR || byte >= KEY_MIN || count >= static_cast<int>(MB_LEN_MAX)) {
      if (byte != ERR) pendingByte_ = byte;
      return Raw{Raw::Kind::kDropped, 0};
    }
  }
}

// curses gives the same ERR for a timeout as for a read that failed; only the
// descriptor tells a terminal that has gone (hung up, closed, or at its end).
bool KeyDecoder::InputGone() {
  struct pollfd input {inputFd_, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return false;
  if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  // Readable with nothing to read is the end of the input.
  int waiting = 0;
  if ((input.revents & POLLIN) == 0) return false;
  if (::ioctl(inputFd_, FIONREAD, &waiting) != 0 || waiting == 0) return true;
  // Bytes are waiting, yet curses could not read them. Once may be a key that
  // came just after the wait ended; again and again is a read that keeps failing.
  return ++failedReads_ >= kFailedReadsForGone;
}

KeyDecoder::Result KeyDecoder::Next(int waitMs) {
  if (!bound_) BindSequences();
  const Raw raw = Read(waitMs);
  switch (raw.What) {
    case Raw::Kind::kChar:
      return FromChar(raw.Value);
    case Raw::Kind::kCode:
      return FromCode(raw.Value);
    case Raw::Kind::kGone:
      return Result{Result::Kind::kGone, {}};
    case Raw::Kind::kDropped:
      return Result{Result::Kind::kNothing, {}};
    case Raw::Kind::kNone:
      break;
  }
  return Result{};
}

KeyDecoder::Result KeyDecoder::FromChar(int ch) {
  const auto key = [](PcKey k) { return Result{Result::Kind::kKey, k}; };
  const Result nothing{Result::Kind::kNothing, {}};
  switch (ch) {
    case kKeyEsc:
      return AfterEscape();
    case '\r':
      return key(kEnter);
    case '\n':
      return key(Plain(kKeyLineFeed));
    case kTerminalDelete:
    case kKeyBackspace:
      return key(kBackspace);
    case '\0':
      return nothing;
    default:
      break;
  }
  // Raw mode gives the control keys as their codes, as the PC does (Ctrl-C included:
  // the console takes it as the break).
  if (ch > 0 && ch < kKeySpace) return key(Plain(static_cast<uint8_t>(ch)));
  if (ch < 0) return nothing;
  const auto code = UnicodeToCp437(static_cast<char32_t>(ch));
  if (!code) return nothing;
  return key(Plain(*code));
}

KeyDecoder::Result KeyDecoder::FromCode(int code) const {
  const auto key = [](PcKey k) { return Result{Result::Kind::kKey, k}; };
  if (code >= KEY_F(1) && code <= KEY_F(12)) return key(FunctionKey(code - KEY_F0));
  if (code == shiftF7Code_) return key(kShiftF7);
  if (code == shiftF7Code_ + 1) return key(kShiftF8);
  switch (code) {
    case KEY_RESIZE:
      return Result{Result::Kind::kResize, {}};
    case KEY_ENTER:
      return key(kEnter);
    case KEY_BACKSPACE:
      return key(kBackspace);
    // The keypad's corners and the VT220's Find and Select sit where Home, End,
    // PgUp and PgDn are; shifted, the PC's grey keys give their plain codes.
    case KEY_HOME: case KEY_A1: case KEY_FIND: case KEY_SHOME:
      return key(kHome);
    case KEY_END: case KEY_C1: case KEY_SELECT: case KEY_LL: case KEY_SEND:
      return key(kEnd);
    case KEY_PPAGE: case KEY_A3: case KEY_SPREVIOUS:
      return key(kPgUp);
    case KEY_NPAGE: case KEY_C3: case KEY_SNEXT:
      return key(kPgDn);
    case KEY_UP: case KEY_SR:
      return key(kUp);
    case KEY_DOWN: case KEY_SF:
      return key(kDown);
    case KEY_LEFT: case KEY_SLEFT:
      return key(kLeft);
    case KEY_RIGHT: case KEY_SRIGHT:
      return key(kRight);
    case KEY_IC: case KEY_SIC:
      return key(kIns);
    case KEY_DC: case KEY_SDC:
      return key(kDel);
    default:
      break;
  }
  for (const auto& [bound, pcKey] : boundCodes_) {
    if (bound == code) return key(pcKey);
  }
  return Result{Result::Kind::kNothing, {}};
}

// curses gives ESC alone once escdelay has passed without a known sequence; what
// came at once after it is still waiting. ESC and a printable character is how
// terminals send Alt with that key: one key, which no command uses, unless it
// is Alt with a digit, which stands in for a function key.
KeyDecoder::Result KeyDecoder::AfterEscape() {
  const Raw next = Read(0);
  if (next.What == Raw::Kind::kChar && next.Value >= ' ' && next.Value != kTerminalDelete) {
    const int ch = next.Value;
    if (ch >= '0' && ch <= '9') return Result{Result::Kind::kKey, FunctionKey(ch == '0' ? 10 : ch - '0')};
    // A sequence curses does not know: none of it may be taken as typed text.
    if (ch == '[' || ch == 'O') SkipSequence(ch);
    return Result{Result::Kind::kNothing, {}};
  }
  if (next.What != Raw::Kind::kNone) pushedBack_ = next;
  return Result{Result::Kind::kKey, kEscape};
}

// Skips the rest of a control sequence: parameter bytes 0x30-0x3F, intermediate
// bytes 0x20-0x2F, then one final byte 0x40-0x7E. Anything else ends it and is
// kept, so that a key typed after a cut-off sequence is not lost.
void KeyDecoder::SkipSequence(int introducer) {
  for (int count = 0; count < kLongestSequence; ++count) {
    const Raw raw = Read(kEscDelayMs);
    if (raw.What == Raw::Kind::kNone) return;
    const int ch = raw.Value;
    if (raw.What != Raw::Kind::kChar || ch < 0x20 || ch > 0x7E) {
      pushedBack_ = raw;
      return;
    }
    // The Linux console's function keys: ESC [ [ and one letter.
    if (introducer == '[' && count == 0 && ch == '[') continue;
    if (ch >= 0x40) return;
  }
}

}  // namespace quor
