// SPDX-License-Identifier: MIT
#include "editor/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "core/cp437.h"
#include "core/text.h"

namespace quor {
namespace {

// Turns the program's arguments into one CommandLine that says what to do, or into a kBadUsage one
// that carries the message to show. ParseCommandLine walks the options with getopt_long and hands
// values that need decoding to small readers, which refuse a text they cannot take whole. Options
// may come in any order, so which of them need or exclude each other is mostly judged after the
// last one is read. Refused puts into words what getopt_long itself turned down. The parse runs on
// getopt's global variables (optind, optarg, optopt), so two parses must not run at the same time.
constexpr std::string_view kHelpBody = R"(
Quorlin patches one file in place, a page of 128 bytes at a time, shown in
hexadecimal, decimal and text. Nothing is ever inserted or deleted. Without a
FILE, or with a DIRECTORY or a PATTERN such as '*.bin', a file browser opens.

Options:
  -r, --read-only   view the file only: typing, Ctrl-P, Ctrl-V, F3, F4 and F9
                    beep
  -c, --compare=OTHER
                    mark the bytes that differ from OTHER (a file or block
                    device, opened for reading only) at the same offset
  -a, --at=EXPR     open FILE with the cursor at EXPR, a place as Ctrl-Q G
                    takes it but for +N and -N: 4096, 0x1000, end-0x1FF,
                    m3+0x10, 2048s+0x478; one the file has not ends with 2
  --base=ADDR       the address FILE is loaded at (0x08000000 for a ROM
                    mapped there), taken off the offsets Ctrl-G follows
  --no-journal      save without recording the saves in the journal
  --journal-limit=SIZE
                    the most the undos of block writes may keep for one
                    file, as 512M or 2G (1G at first); a write whose undo
                    does not fit asks first
  -h, --help        print this help and end
  -V, --version     print the version and end
  --                end the options: the next argument is the file

The journal (without a terminal):
  --history FILE    list the saved changes to FILE, newest first
  --revert[=N] FILE undo the newest save (or the newest N) not yet undone
  --patch FILE      print the net change as xxd lines: xxd -r applies it
  --format=FORM     with --patch: xxd (at first), ips or bps, whose bytes
                    go to standard output when it is not a terminal

Patches (without a terminal), all or nothing, journalled as one save that
--revert undoes whole:
  --set OFFSET=HEX  write the bytes HEX (as Shift-F7 takes them: 74 05) at
                    OFFSET (as --at takes it: 4096, 0x1F400, end-0x1FF); may
                    be given again, for places that do not overlap
  --expect OFFSET=HEX
                    with --set or --apply: write nothing unless these bytes
                    are there first; may be given again
  --apply PATCH     write a patch file over FILE: xxd lines (as --patch
                    prints them), IPS or BPS, told by its first bytes
  --dry-run         with --set or --apply: print what would change, as
                    --patch prints it, and write nothing
  --force           with --set, --apply or --revert: write to a block device
                    even where it, a partition on it or a device over it is
                    mounted or in use

The markers (without a terminal):
  --markers FILE    print FILE's markers, one a line, tab-separated: number,
                    offset, the 8 bytes there (or "past the end"), note

Editor keys:
  arrows    move the cursor; at an edge, into the next or previous page
  Home/End  first or last byte of the page
  PgUp      previous page (on the first page: its first byte)
  PgDn      next page (on the last page: its last byte)
  Ctrl-Home/Ctrl-End
            first or last byte of the file
  typing    changes the byte under the cursor, by the edit mode: two hex
            digits, up to three decimal digits, or one character
  Ctrl-P    the next key's code is typed as a character (control codes)
  F1        help
  F2        switch the edit mode: hex, decimal, text
  F3        undo all changes on the page
  F4        undo the byte under the cursor
  F5        go to an offset typed in decimal
  F6        go to an offset typed in hexadecimal
  F7        search for text
  F8        search next
  Shift-F7  search for hex bytes, ?? for any byte: 4D 5A ?? ?? 50 45
  Shift-F8  search backward
  Ctrl-O    back to where the cursor stood before the last jump (a search,
            a go-to, Ctrl-Home, Ctrl-End); up to 16 places back
  F9        write the last typed value again
  F10       quit (asks first)
  Ctrl-T    the value row, at the bottom of the screen: the bytes from the
            cursor as 8-, 16- and 32-bit integers (unsigned, then signed), as
            64-bit integers, as 16-, 32- and 64-bit hexadecimal numbers, as
            floats, or off
  Ctrl-E    the byte order of the value row and of Ctrl-V: little-endian
            (at the start) or big-endian
  Ctrl-V    type a value over the bytes from the cursor: TYPE NUMBER, as in
            u32 0x12345678, i16 -2, f64 -0.1. TYPE is u8 i8 u16 i16 u32 i32
            u64 i64 f32 f64; left out, the last one typed (u8 at first).
            TYPE SUM writes the block's sum: u32 crc32, u16 sum16, u8
            sum8neg; SUM is crc32 crc32c adler32 sum8 sum16 sum32, or one
            of the last three with neg for its two's complement.
            The bytes are changed bytes of the page, as if typed one by one.
  Ctrl-K    a prefix: row 23 lists the second keys, which count typed with
            or without Ctrl
  Ctrl-K B  the block begins at the cursor
  Ctrl-K K  the block ends at the cursor (that byte included); the block is
            every byte from the one end to the other
  Ctrl-K H  hide the block, or show it again
  Ctrl-K C  copy the block over the bytes from the cursor (where the two
            overlap, as if through a buffer)
  Ctrl-K W  write the block to a file, whole (asks before replacing one)
  Ctrl-K R  read a file over the bytes from the cursor
  Ctrl-K F  fill the block with hex bytes, repeated: 00, FF, DE AD BE EF
  Ctrl-K S  the block's sums: CRC-32, CRC-32C, Adler-32, MD5, SHA-1,
            SHA-256, and the 8-, 16- and 32-bit sums of its bytes with
            their two's complements
  Ctrl-K 0-9
            set marker 0 to 9 at the cursor, with a note (Enter for none);
            an arrow after the byte's value marks it, and row 23 shows the
            marker while the cursor is on it. Markers are kept across runs
  Ctrl-Q    a prefix, as Ctrl-K
  Ctrl-Q 0-9
            go to marker 0 to 9
  Ctrl-Q M  the markers in a window: Up and Down choose, Enter goes to one,
            Del removes one (asks first), ESC closes
  Ctrl-Q G  go to a place typed as an expression: 4096 or 0x1000; +16 and
            -0x10 from the cursor; end, the last byte, and end-0x1FF; m3,
            marker 3; 2048s, sector 2048 (of the device's sector size, 512
            for a file); sums of these, as m3+0x10 or 2048s+0x478
  Ctrl-Q A  replace a text: "Replace:" then "With:", a text as long (Ctrl-P
            for control codes); from the cursor on, each match in turn asks
            Y (replace, then the next), N (the next), A (this and all later
            ones, counted and asked for first, in one journalled write) or
            ESC (stop). Matches do not overlap; replaced bytes are not
            searched again
  Ctrl-Q H  the same for hex bytes: ?? in "Replace hex:" is any byte, in
            "With hex:" it keeps the byte found there; up to 16 bytes
  Ctrl-L    repeat the last replace from the cursor
  Ctrl-Q L  every match of the last search text from the start of the file
            (not overlapping, as a replace takes them) in a window, counted
            with ESC to stop: Up, Down, PgUp, PgDn choose, Enter goes to one
            (Ctrl-O comes back), ESC closes
  Ctrl-G    go to the offset stored at the cursor, read as the value row
            reads it (64-bit in its 64-bit view, else 32-bit, in its byte
            order), less --base
  Ctrl-N    with --compare: next difference (a run of differing bytes)
  Ctrl-R    with --compare: previous difference, or the start of this one
  ESC       leave a prompt
  Ctrl-C    end at once, saving nothing
  Alt-1 .. Alt-0 work as F1 .. F10 where the terminal keeps function keys.
  In the help window, F1 turns to the next page of the keys beyond the
  first, and back from the last; any other key closes the window.

Browser keys:
  arrows    move the highlight
  Home/End  first or last entry
  PgUp      previous 48 entries
  PgDn      next 48 entries
  Enter     enter the highlighted directory, or edit the highlighted file
  ESC       leave without choosing a file
  F10       then a letter lists /; any other key lists the directory again
  a character jumps to the next entry that begins with it

Saving: a changed page is written when you leave it (another page, a search,
a go-to or F10) and answer Y to "Save changes? Y/N:". Ctrl-K C, R and F
write beyond the page: after the page's own question they ask for the write
itself, with its extent, and write it in pieces (ESC stops between them).
Nothing else in the editor writes to the file, and its length never changes.
Each save, block write, --set and --apply is first recorded in the file's
journal in $XDG_STATE_HOME/quorlin (~/.local/state/quorlin); --revert undoes a
block write, a --set or an --apply whole. Before writing to a block device
that is mounted or in use, the editor asks and the commands refuse (unless
--force). A read-only device or a file that cannot be written opens view-only.

Exit codes:
  0      quit, or no file chosen in the browser ("Usage: QUOR <filename>")
  1      the file could not be opened, or no terminal; --revert, --set or
         --apply refused (an --expect not met, a place past the end, a
         damaged patch, a device in use);
         with -c, the file to compare with could not be opened or is the
         file itself; --markers could not read the markers
  2      bad usage: an unknown option or a second argument; --at names a
         place FILE does not have; an OFFSET or HEX not understood, or
         --sets that overlap
  errno  a runtime error ("Runtime error NNN at ..."): NNN, the system's error
         number, which can be 1 or 2 as well; standard error tells which
  129    hangup (SIGHUP), or the terminal went away
  255    Ctrl-C or SIGINT, after "^C"; SIGQUIT, without it
  128+n  ended by any other signal n (143 for SIGTERM), without "^C"
)";

// Long options without a letter of their own.
enum : int {
  // From 256 up, so that none equals the character code of a short option: getopt_long returns
  // both kinds through the same int, and optopt holds both kinds when one is refused.
  kNoJournal = 256,
  kHistory,
  kRevert,
  kPatch,
  kJournalLimit,
  kMarkers,
  kBase,
  kSet,
  kExpect,
  kApply,
  kDryRun,
  kForce,
  kFormat,
};

// A null third member makes getopt_long return the fourth, so --read-only and -r reach the same
// case. An optional_argument is taken only when joined by "=": --history=FILE has a value, while
// in --history FILE the option has none and FILE stays a plain argument. For the same reason
// --revert 3 FILE is refused, as 3 counts as the file and FILE as a second argument. The entry of
// nulls and zeros ends the table and must stay last.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"read-only", no_argument, nullptr, 'r'},
    {"compare", required_argument, nullptr, 'c'},
    {"at", required_argument, nullptr, 'a'},
    {"base", required_argument, nullptr, kBase},
    {"no-journal", no_argument, nullptr, kNoJournal},
    {"journal-limit", required_argument, nullptr, kJournalLimit},
    {"history", optional_argument, nullptr, kHistory},
    {"revert", optional_argument, nullptr, kRevert},
    {"patch", optional_argument, nullptr, kPatch},
    {"markers", optional_argument, nullptr, kMarkers},
    {"set", required_argument, nullptr, kSet},
    {"expect", required_argument, nullptr, kExpect},
    {"apply", required_argument, nullptr, kApply},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"force", no_argument, nullptr, kForce},
    {"format", required_argument, nullptr, kFormat},
    {nullptr, 0, nullptr, 0},
};

// Callers pass file commands only (IsFileCommand has been asked, or the action comes from the
// option just read), so the default stands for kPatch. A new command needs a case here, or
// messages would call it --patch.
std::string_view NameOf(CommandLine::Action command) {
  switch (command) {
    case CommandLine::Action::kHistory: return "--history";
    case CommandLine::Action::kRevert: return "--revert";
    case CommandLine::Action::kMarkers: return "--markers";
    case CommandLine::Action::kSet: return "--set";
    case CommandLine::Action::kApply: return "--apply";
    default: return "--patch";
  }
}

// The commands on a file that need no terminal.
bool IsFileCommand(CommandLine::Action action) {
  // ParseCommandLine asks this twice: during the loop, to notice a second command, and after it,
  // to decide whether the rules for commands apply. A command left out here would be returned
  // without the test for a FILE and the tests that follow it.
  return action == CommandLine::Action::kHistory || action == CommandLine::Action::kRevert ||
         action == CommandLine::Action::kPatch || action == CommandLine::Action::kMarkers ||
         action == CommandLine::Action::kSet || action == CommandLine::Action::kApply;
}

// The commands that --expect and --dry-run may go with. kRevert is not among them, so the tests
// for --force and -r, which concern it too, name it separately.
bool Writes(CommandLine::Action action) {
  return action == CommandLine::Action::kSet || action == CommandLine::Action::kApply;
}

// --format=xxd|ips|bps, in any case.
std::optional<PatchKind> FormatNamed(std::string_view name) {
  std::string lower;
  // Letters are lowered by arithmetic, A to Z alone, so the result does not depend on the locale:
  // "IPS" and "Ips" both become "ips".
  for (const char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "xxd") return PatchKind::kXxd;
  if (lower == "ips") return PatchKind::kIps;
  if (lower == "bps") return PatchKind::kBps;
  return std::nullopt;
}

// --base=ADDR: a number in decimal, or in hexadecimal after 0x.
bool ReadAddress(std::string_view text, uint64_t& value) {
  int base = 10;
  // Digits must follow the prefix. A bare "0x" keeps it and is read in decimal, where the number
  // ends at the x, so it is refused below. A leading 0 without x means nothing special: 010 is
  // ten.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // The number must fill the whole text: "12z" stops before the end, and a value of 2^64 or more
  // comes back as an error. from_chars skips no spaces, and for an unsigned type it takes no sign.
  return !text.empty() && error == std::errc() && stop == end;
}

// --revert=N: a count from 1 up.
bool ReadCount(const char* text, int& count) {
  // --revert without "=N" arrives as null and leaves the count as the CommandLine had it.
  if (text == nullptr) return true;
  char* end = nullptr;
  // strtol sets errno when a number is out of range but does not clear it on success, so an older
  // error would otherwise look like a refusal.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // strtol would skip leading spaces and accept a sign, hence the look at the first character,
  // which also refuses an empty text. "3" passes; "+3", "3x" and "0" do not. The upper limit keeps
  // the value within an int for the cast below.
  if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || value < 1 || value > 1000000) return false;
  count = static_cast<int>(value);
  return true;
}

// --journal-limit=SIZE: bytes, or KiB, MiB, GiB or TiB with K, M, G or T
// (and B or iB after them, if wanted).
bool ReadSize(const char* text, int64_t& size) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Without this test strtoull would take "-1" and wrap it round to a huge number. What follows
  // the digits is no error yet; it is read as the unit.
  if (*text < '0' || *text > '9' || errno != 0) return false;
  std::string unit;
  for (const char* c = end; *c != '\0'; ++c) unit += static_cast<char>(UpperCase(static_cast<uint8_t>(*c)));
  // "KIB" becomes "K" here, and "KB" becomes "K" on the next line. The size test keeps a lone "IB"
  // from passing as plain bytes: it loses its B, and the "I" left over is no unit. A lone "B" ends
  // up empty and means bytes.
  if (unit.size() > 2 && unit.ends_with("IB")) unit.resize(unit.size() - 2);
  if (unit.ends_with("B")) unit.resize(unit.size() - 1);
  constexpr std::string_view kUnits = "KMGT";
  // A unit still longer than one letter, such as "KM", is not looked up and counts as not found.
  const size_t which = unit.size() == 1 ? kUnits.find(unit[0]) : std::string_view::npos;
  if (!unit.empty() && which == std::string_view::npos) return false;
  // For "2G", which is 2, the shift is 30 and the size 2147483648.
  const int shift = unit.empty() ? 0 : 10 * static_cast<int>(which + 1);
  // The limit is shifted down instead of the value up, as the value could lose its high bits
  // before the comparison. With G the largest number allowed is 2^32, and no result passes 2^62,
  // which fits the signed size.
  if (value > (uint64_t{1} << 62) >> shift) return false;
  size = static_cast<int64_t>(value << shift);
  return true;
}

// Starts from a fresh CommandLine, so nothing read from earlier options is left in a refused one.
// Do has to be looked at before the other fields. ParseCommandLine's refusals all come through
// here, directly or by way of BadUsage, and so share the "quor: " at the front.
CommandLine Complaint(std::string text) {
  CommandLine line;
  line.Do = CommandLine::Action::kBadUsage;
  line.Error = "quor: " + std::move(text);
  return line;
}

// Quotes the argument between two pieces of text. The space after the first piece is added here,
// but the last piece must bring its own, as " takes no value" does.
CommandLine BadUsage(std::string_view before, std::string_view what, std::string_view after = "") {
  // The argument reaches the terminal as glyphs, never as its own bytes.
  return Complaint(std::string(before) + " '" + ToScreenText(what) + "'" + std::string(after));
}

// What getopt refused. optopt holds the letter of an unknown short option, the
// letter of a known long option given a value, and 0 for an unknown long one;
// only after a long option has optind moved past it.
CommandLine Refused(char* argv[]) {
  // The options getopt_long can refuse over their value: one missing, or one given where none is
  // taken. kJournalLimit is handled on its own below, and the options with an optional value are
  // absent because they are right with and without one. A new option that requires a value or
  // takes none belongs here, or its refusal would be reported as an unknown option.
  const bool known = optopt == 'h' || optopt == 'V' || optopt == 'r' || optopt == 'c' || optopt == 'a' ||
                     optopt == kNoJournal || optopt == kBase || optopt == kDryRun || optopt == kForce ||
                     optopt == kSet || optopt == kExpect || optopt == kApply || optopt == kFormat;
  // A required value is missing only when the option is the last argument, since otherwise the
  // next argument is taken for it. optind has then moved past the option, and the one before it is
  // the option as it was typed.
  if (optopt == kJournalLimit) return BadUsage("option", argv[optind - 1], " needs a size, as 512M or 2G");
  // The letter comes from optopt because it may stand in a group: at the x of -xr, optind has not
  // yet moved past that argument, so argv[optind - 1] would be the one before it.
  if (optopt != 0 && !known) return BadUsage("unknown option", std::string{'-', static_cast<char>(optopt)});
  const std::string_view typed = argv[optind - 1];
  if (optopt == 'c') return BadUsage("option", typed, " needs the file to compare with");
  if (optopt == 'a') return BadUsage("option", typed, " needs a place, as 0x1000 or end-0x1FF");
  if (optopt == kBase) return BadUsage("option", typed, " needs an address, as 0x08000000");
  if (optopt == kSet || optopt == kExpect) return BadUsage("option", typed, " needs OFFSET=HEX, as 0x1F400=74 05");
  if (optopt == kApply) return BadUsage("option", typed, " needs the patch file");
  if (optopt == kFormat) return BadUsage("option", typed, " needs xxd, ips or bps");
  // Options that need a value have been dealt with above, so what remains was given one it does
  // not take. For --read-only=1 the message quotes just --read-only.
  if (known) return BadUsage("option", typed.substr(0, typed.find('=')), " takes no value");
  // Here optopt is 0: the long name is unknown, or it is a shortened one that fits several, as
  // --re fits both --read-only and --revert.
  return BadUsage("unknown option", typed);
}

}  // namespace

// Stops at the first thing it cannot accept and returns the complaint in place of the options.
// getopt_long reorders argv as it goes, so that the plain arguments stand together at the end,
// from optind on; the code after the loop relies on this to find the file, wherever it was typed
// among the options.
CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine line;
  // --history=FILE and --patch=FILE name the file as the option's value.
  std::optional<std::string> named;
  // Notes that --format was typed at all, so that --format=xxd without --patch is refused like the
  // other forms.
  bool formatGiven = false;
  optind = 0;  // glibc: start afresh, as a second parse (in the tests) needs
  // Keeps getopt_long from printing messages of its own; Refused words them instead.
  opterr = 0;
  for (;;) {
    // The colons mark c and a as taking a value. With no colon at the front, a missing value comes
    // back as '?', just as an unknown option does, and both end in the default case.
    const int option = getopt_long(argc, argv, "hVrc:a:", kLongOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      // Returns at once, so what follows is not looked at: -h --bogus gives the help, while
      // --bogus -h is refused.
      case 'h': line.Do = CommandLine::Action::kHelp; return line;
      case 'V': line.Do = CommandLine::Action::kVersion; return line;
      case 'r': line.ReadOnly = true; break;
      // Given twice, the later file replaces the earlier one; --set and --expect add to their
      // lists instead.
      case 'c': line.CompareWith = optarg; break;
      case kNoJournal: line.NoJournal = true; break;
      case kJournalLimit:
        if (!ReadSize(optarg, line.JournalLimit))
          return BadUsage("--journal-limit takes a size, as 512M or 2G, not", optarg);
        break;
      case 'a': line.StartAt = optarg; break;
      case kBase: {
        uint64_t base = 0;
        if (!ReadAddress(optarg, base)) return BadUsage("--base takes an address, as 0x08000000, not", optarg);
        line.Base = base;
        break;
      }
      case kSet:
      case kExpect: {
        std::string why;
        std::optional<ByteSetting> setting = ReadSetting(optarg, why);
        if (!setting) return Complaint(std::string(option == kSet ? "--set" : "--expect") + ": " + why);
        (option == kSet ? line.Sets : line.Expects).push_back(std::move(*setting));
        // --expect does not choose a command. Given alone it leaves Do as it was, and the check
        // after the loop refuses it.
        if (option == kExpect) break;
        // --set may be repeated, so having chosen kSet before is no clash. Any other file command
        // is one, and the message names that earlier command first.
        if (line.Do == CommandLine::Action::kSet) break;
        if (IsFileCommand(line.Do)) return Complaint(std::string(NameOf(line.Do)) + " and --set cannot go together");
        line.Do = CommandLine::Action::kSet;
        break;
      }
      case kApply:
        // kApply is a file command too, so a second --apply is refused as well: one run takes one
        // patch file.
        if (IsFileCommand(line.Do)) return Complaint(std::string(NameOf(line.Do)) + " and --apply cannot go together");
        line.Do = CommandLine::Action::kApply;
        line.PatchFile = optarg;
        break;
      case kDryRun: line.DryRun = true; break;
      case kForce: line.Force = true; break;
      case kFormat: {
        const std::optional<PatchKind> format = FormatNamed(optarg);
        if (!format) return BadUsage("--format takes xxd, ips or bps, not", optarg);
        line.Format = *format;
        formatGiven = true;
        break;
      }
      case kRevert:
        // The value of --revert is a count and not a file name, so it is read before the steps
        // shared with the other three commands.
        if (!ReadCount(optarg, line.RevertCount)) return BadUsage("--revert takes a count of 1 or more, not", optarg);
        [[fallthrough]];
      case kHistory:
      case kPatch:
      case kMarkers: {
        const auto command = option == kHistory  ? CommandLine::Action::kHistory
                             : option == kRevert ? CommandLine::Action::kRevert
                             : option == kPatch  ? CommandLine::Action::kPatch
                                                 : CommandLine::Action::kMarkers;
        // The same command given twice is let through. Two different ones are refused, whichever
        // comes first.
        if (IsFileCommand(line.Do) && line.Do != command) {
          return Complaint(std::string(NameOf(line.Do)) + " and " + std::string(NameOf(command)) +
                           " cannot go together");
        }
        line.Do = command;
        // For --revert the value was the count taken above, so its file can only be a plain
        // argument. For the others a null optarg means that the file is still to come as one.
        if (option != kRevert && optarg != nullptr) named = optarg;
        break;
      }
      default: return Refused(argv);
    }
  }
  // Finds the first argument that is too many. After --patch=a a plain argument is already the
  // second file, so it is the one at optind; after --patch a it is the one behind that. In both
  // --patch=a b and --patch a b the message names b.
  const int second = named ? optind : optind + 1;
  if (argc > second) return BadUsage("unexpected second argument", argv[second]);
  // Cannot clash with the next line: when an option has named the file, the check above has let
  // through no plain argument. With neither, Argument stays as it was.
  if (optind < argc) line.Argument = argv[optind];
  if (named) line.Argument = *named;
  // The options that belong to one command or another.
  if (!line.Expects.empty() && !Writes(line.Do)) return Complaint("--expect needs --set or --apply");
  // Tested after the loop because --dry-run may stand before the --set or --apply it belongs to.
  if (line.DryRun && !Writes(line.Do)) return Complaint("--dry-run needs --set or --apply");
  if (line.Force && !Writes(line.Do) && line.Do != CommandLine::Action::kRevert) {
    return Complaint("--force needs --set, --apply or --revert");
  }
  if (formatGiven && line.Do != CommandLine::Action::kPatch) return Complaint("--format needs --patch");
  // Without a command the parse ends here, so --no-journal, -c, --at and --base are refused beside
  // a command and accepted otherwise.
  if (!IsFileCommand(line.Do)) return line;
  // The commands work on a file of the editor's and on what is kept of it.
  const std::string name(NameOf(line.Do));
  // An empty argument, as in --history "", counts as no file too.
  if (line.Argument.empty()) return Complaint(name + " needs a FILE");
  if (line.NoJournal) return Complaint("--no-journal cannot go with " + name);
  if (line.CompareWith) return Complaint("-c cannot go with " + name);
  if (line.StartAt) return Complaint("--at cannot go with " + name);
  if (line.Base) return Complaint("--base cannot go with " + name);
  // -r is refused beside --revert, --set and --apply; --history, --patch and --markers accept it.
  if (line.ReadOnly && (line.Do == CommandLine::Action::kRevert || Writes(line.Do))) {
    return Complaint("-r cannot go with " + name);
  }
  return line;
}

// The body begins with a line break of its own, right after the opening parenthesis, so with the
// one added here an empty line stands between the usage line and the text.
std::string HelpText() { return std::string(kUsageLine) + "\n" + std::string(kHelpBody); }

}  // namespace quor
