// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/command_line.h"

namespace quor {
namespace {

using Action = CommandLine::Action;

// Feeds word lists to the command line parser and compares the fields of the CommandLine it
// returns, without opening a file. Parse builds an argv like the one main gets, and three tables
// of cases go through it: general options, the journal's commands, and the options for places and
// addresses. Their tests differ in what they check after a usage error: Options still compares
// each of its fields, the other two stop after the action and the message. A last test reads the
// help text for its content and line width.
CommandLine Parse(std::vector<std::string> words) {
  // The program name goes in before any pointer is taken, because an insert can move the strings
  // and leave earlier pointers dangling.
  words.insert(words.begin(), "quor");
  std::vector<char*> argv;
  // The pointers refer to the strings in words, which is a by-value copy, so the parser gets
  // writable text without touching the test's table.
  for (auto& word : words) argv.push_back(word.data());
  // The null after the last word matches what main receives. It is not counted in argc, which
  // comes from words and not from argv.
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(words.size()), argv.data());
}

// The expected fields are compared for failed command lines too. A usage error is expected to
// leave readOnly false and the argument empty, even when -r or a file name came before the bad
// word: "--read-only -xr" gives false.
struct OptionCase {
  std::vector<std::string> words;
  Action action;
  bool readOnly;
  std::string argument;
  std::string error;
  // The default lets rows without -c leave this out. No value means no comparison was asked for,
  // which differs from an empty name.
  std::optional<std::string> compareWith = std::nullopt;
};

// GoogleTest picks this up by argument-dependent lookup, so a failing case is shown as the command
// line one would type.
void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << "quor";
  for (const auto& word : c.words) *os << ' ' << word;
}

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AreReadTheUsualWay) {
  const OptionCase& c = GetParam();
  const CommandLine line = Parse(c.words);
  EXPECT_EQ(line.Do, c.action);
  EXPECT_EQ(line.ReadOnly, c.readOnly);
  EXPECT_EQ(line.Argument, c.argument);
  EXPECT_EQ(line.Error, c.error);
  EXPECT_EQ(line.CompareWith, c.compareWith);
}

// Options may come before or after the file, and a long one may be shortened, as --comp. After
// "--" each word is an argument, so "-r" can be a file name, or an unexpected second one. In
// "-rcold.bin" the r is a flag and c takes the rest, "old.bin"; a separate -c takes the next word
// whatever it looks like, so "-c -r a.bin" compares with a file named -r and stays writable. Help
// drops the file name but keeps an -r already read, as "-rh" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        OptionCase{{}, Action::kRun, false, "", ""},
        OptionCase{{"a.bin"}, Action::kRun, false, "a.bin", ""},
        OptionCase{{"-r", "a.bin"}, Action::kRun, true, "a.bin", ""},
        OptionCase{{"a.bin", "--read-only"}, Action::kRun, true, "a.bin", ""},
        OptionCase{{"-r"}, Action::kRun, true, "", ""},
        OptionCase{{"--read"}, Action::kRun, true, "", ""},
        OptionCase{{"--", "--help"}, Action::kRun, false, "--help", ""},
        OptionCase{{"-r", "--", "-r"}, Action::kRun, true, "-r", ""},
        OptionCase{{"-"}, Action::kRun, false, "-", ""},
        OptionCase{{"*.bin"}, Action::kRun, false, "*.bin", ""},
        OptionCase{{"-h"}, Action::kHelp, false, "", ""},
        OptionCase{{"a.bin", "--help"}, Action::kHelp, false, "", ""},
        OptionCase{{"-rh"}, Action::kHelp, true, "", ""},
        OptionCase{{"-V"}, Action::kVersion, false, "", ""},
        OptionCase{{"--version"}, Action::kVersion, false, "", ""},
        OptionCase{{"--bogus"}, Action::kBadUsage, false, "", "quor: unknown option '--bogus'"},
        OptionCase{{"-x", "a.bin"}, Action::kBadUsage, false, "", "quor: unknown option '-x'"},
        OptionCase{{"--read-only", "-xr"}, Action::kBadUsage, false, "", "quor: unknown option '-x'"},
        OptionCase{{"-rq"}, Action::kBadUsage, false, "", "quor: unknown option '-q'"},
        OptionCase{{"--help=yes"}, Action::kBadUsage, false, "", "quor: option '--help' takes no value"},
        OptionCase{{"a.bin", "b.bin"}, Action::kBadUsage, false, "", "quor: unexpected second argument 'b.bin'"},
        OptionCase{{"--", "a.bin", "-r"}, Action::kBadUsage, false, "",
                   "quor: unexpected second argument '-r'"},
        OptionCase{{"-c", "old.bin", "a.bin"}, Action::kRun, false, "a.bin", "", "old.bin"},
        OptionCase{{"a.bin", "--compare=old.bin"}, Action::kRun, false, "a.bin", "", "old.bin"},
        OptionCase{{"--comp", "old.bin", "-r", "a.bin"}, Action::kRun, true, "a.bin", "", "old.bin"},
        OptionCase{{"-rcold.bin", "a.bin"}, Action::kRun, true, "a.bin", "", "old.bin"},
        OptionCase{{"-c", "-r", "a.bin"}, Action::kRun, false, "a.bin", "", "-r"},  // a file named -r
        OptionCase{{"-c", "/dev/sdb", "--", "-x"}, Action::kRun, false, "-x", "", "/dev/sdb"},
        OptionCase{{"a.bin", "-c"}, Action::kBadUsage, false, "", "quor: option '-c' needs the file to compare with"},
        OptionCase{{"a.bin", "--compare"}, Action::kBadUsage, false, "",
                   "quor: option '--compare' needs the file to compare with"}));

// The journal's commands take the file as the argument; --no-journal is the editor's.
struct JournalCase {
  std::vector<std::string> words;
  Action action;
  // RevertCount is 1 unless --revert=N sets it, so rows for the other commands expect 1 as well.
  int count;
  bool noJournal;
  std::string argument;
  std::string error;
};

void PrintTo(const JournalCase& c, std::ostream* os) {
  *os << "quor";
  for (const auto& word : c.words) *os << ' ' << word;
}

class JournalOptions : public ::testing::TestWithParam<JournalCase> {};

TEST_P(JournalOptions, AreReadTheUsualWay) {
  const JournalCase& c = GetParam();
  const CommandLine line = Parse(c.words);
  EXPECT_EQ(line.Do, c.action);
  EXPECT_EQ(line.Error, c.error);
  // The remaining fields of a bad-usage row are fillers: the row is judged by its action and
  // message alone.
  if (c.action == Action::kBadUsage) return;
  EXPECT_EQ(line.RevertCount, c.count);
  EXPECT_EQ(line.NoJournal, c.noJournal);
  EXPECT_EQ(line.Argument, c.argument);
}

// The value after "=" means different things: for --history and --patch it is the file, so
// "--history=a.bin b.bin" has one argument too many, while for --revert it is the count and the
// file stays a separate word. A count must be a whole number from 1 up, so "0", "-1" and "2x" are
// refused. An empty "--history=" counts as no file. Combining commands is an error, as is -r with
// --revert, but -r with --history is let through.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalOptions,
    ::testing::Values(
        JournalCase{{"--no-journal", "a.bin"}, Action::kRun, 1, true, "a.bin", ""},
        JournalCase{{"--history", "a.bin"}, Action::kHistory, 1, false, "a.bin", ""},
        JournalCase{{"a.bin", "--hist"}, Action::kHistory, 1, false, "a.bin", ""},
        JournalCase{{"--patch", "--", "-a.bin"}, Action::kPatch, 1, false, "-a.bin", ""},
        JournalCase{{"--patch=a.bin"}, Action::kPatch, 1, false, "a.bin", ""},
        JournalCase{{"--history=a.bin", "b.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: unexpected second argument 'b.bin'"},
        JournalCase{{"--history="}, Action::kBadUsage, 1, false, "", "quor: --history needs a FILE"},
        JournalCase{{"--revert", "a.bin"}, Action::kRevert, 1, false, "a.bin", ""},
        JournalCase{{"--revert=3", "a.bin"}, Action::kRevert, 3, false, "a.bin", ""},
        JournalCase{{"-r", "--history", "a.bin"}, Action::kHistory, 1, false, "a.bin", ""},
        JournalCase{{"--revert=0", "a.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: --revert takes a count of 1 or more, not '0'"},
        JournalCase{{"--revert=2x", "a.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: --revert takes a count of 1 or more, not '2x'"},
        JournalCase{{"--revert=-1", "a.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: --revert takes a count of 1 or more, not '-1'"},
        JournalCase{{"--history"}, Action::kBadUsage, 1, false, "", "quor: --history needs a FILE"},
        JournalCase{{"--history", "--patch", "a.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: --history and --patch cannot go together"},
        JournalCase{{"--revert", "--no-journal", "a.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: --no-journal cannot go with --revert"},
        JournalCase{{"-r", "--revert", "a.bin"}, Action::kBadUsage, 1, false, "", "quor: -r cannot go with --revert"},
        JournalCase{{"-c", "old.bin", "--history", "a.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: -c cannot go with --history"},
        JournalCase{{"--patch", "a.bin", "b.bin"}, Action::kBadUsage, 1, false, "",
                    "quor: unexpected second argument 'b.bin'"},
        JournalCase{{"--no-journal=1"}, Action::kBadUsage, 1, false, "",
                    "quor: option '--no-journal' takes no value"}));

struct PlaceCase {
  std::vector<std::string> words;
  Action action;
  // The place stays text at this stage: "m3+0x10" must come back unchanged, since it is not worked
  // out while parsing.
  std::optional<std::string> startAt;
  // The base is already a number here. The optional keeps a base of 0 apart from no base given.
  std::optional<uint64_t> base;
  std::string error;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "quor";
  for (const auto& word : c.words) *os << ' ' << word;
}

class PlaceOptions : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOptions, AreReadTheUsualWay) {
  const PlaceCase& c = GetParam();
  const CommandLine line = Parse(c.words);
  EXPECT_EQ(line.Do, c.action);
  EXPECT_EQ(line.Error, c.error);
  if (c.action == Action::kBadUsage) return;
  EXPECT_EQ(line.StartAt, c.startAt);
  EXPECT_EQ(line.Base, c.base);
  // The table has no column for the file, so a row that parses must name a.bin, whether as its own
  // word or as in "--markers=a.bin".
  EXPECT_EQ(line.Argument, "a.bin");
}

// A base is decimal, or hexadecimal after 0x or 0X, and the whole value must fit: "12ab" lacks the
// prefix and "0x" has no digits. The two long values sit on either side of the 64-bit limit:
// sixteen F digits are the largest accepted, and a 1 with sixteen zeros, one more, is refused
// instead of wrapping to 0. --at and --base belong to the editor, so they are turned down beside
// --markers and --patch.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceOptions,
    ::testing::Values(
        PlaceCase{{"-a", "end-1", "a.bin"}, Action::kRun, "end-1", std::nullopt, ""},
        PlaceCase{{"--at=m3+0x10", "a.bin"}, Action::kRun, "m3+0x10", std::nullopt, ""},
        PlaceCase{{"a.bin", "--at", "0x10", "-r"}, Action::kRun, "0x10", std::nullopt, ""},
        PlaceCase{{"-a"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: option '-a' needs a place, as 0x1000 or end-0x1FF"},
        PlaceCase{{"a.bin", "--at"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: option '--at' needs a place, as 0x1000 or end-0x1FF"},
        PlaceCase{{"--base=0x08000000", "a.bin"}, Action::kRun, std::nullopt, 0x08000000, ""},
        PlaceCase{{"--base", "4096", "a.bin"}, Action::kRun, std::nullopt, 4096, ""},
        PlaceCase{{"--base=0XFFFFFFFFFFFFFFFF", "a.bin"}, Action::kRun, std::nullopt, 0xFFFFFFFFFFFFFFFF, ""},
        PlaceCase{{"--base=0x", "a.bin"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: --base takes an address, as 0x08000000, not '0x'"},
        PlaceCase{{"--base=-1", "a.bin"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: --base takes an address, as 0x08000000, not '-1'"},
        PlaceCase{{"--base=12ab", "a.bin"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: --base takes an address, as 0x08000000, not '12ab'"},
        PlaceCase{{"--base=0x10000000000000000", "a.bin"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: --base takes an address, as 0x08000000, not '0x10000000000000000'"},
        PlaceCase{{"a.bin", "--base"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: option '--base' needs an address, as 0x08000000"},
        PlaceCase{{"--markers", "a.bin"}, Action::kMarkers, std::nullopt, std::nullopt, ""},
        PlaceCase{{"--markers=a.bin", "-r"}, Action::kMarkers, std::nullopt, std::nullopt, ""},
        PlaceCase{{"--markers"}, Action::kBadUsage, std::nullopt, std::nullopt, "quor: --markers needs a FILE"},
        PlaceCase{{"--markers", "--history", "a.bin"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: --markers and --history cannot go together"},
        PlaceCase{{"--at=0", "--markers", "a.bin"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: --at cannot go with --markers"},
        PlaceCase{{"--base=0", "--patch", "a.bin"}, Action::kBadUsage, std::nullopt, std::nullopt,
                  "quor: --base cannot go with --patch"}));

// The parts are looked for anywhere in the text, in no order, so sections can be moved freely, but
// rewording one of these phrases or changing its inner spacing fails the test.
TEST(HelpText, NamesEveryOptionTheKeysTheSaveRuleAndTheExitCodes) {
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with(std::string(kUsageLine) + "\n"));
  EXPECT_NE(help.find("quorlin"), std::string::npos) << "where the journals are";
  for (const char* part :
       {"-r, --read-only", "--no-journal", "--history FILE", "--revert[=N] FILE", "--patch FILE", "xxd -r",
        "-h, --help", "-V, --version", "--  ", "Shift-F7  search for hex bytes",
        "Shift-F8  search backward", "Alt-1 .. Alt-0 work as F1 .. F10", "F10       quit", "Ctrl-P",
        "-c, --compare=OTHER", "Ctrl-N    with --compare: next difference", "Ctrl-R    with --compare: previous",
        "Browser keys:", "Enter     enter the highlighted directory", "a character jumps",
        "written when you leave it", "answer Y", "Exit codes:", "255    Ctrl-C", "129    hangup",
        "2      bad usage", "Ctrl-T    the value row", "Ctrl-E    the byte order", "Ctrl-V    type a value",
        "u64 i64 f32 f64", "-a, --at=EXPR", "--base=ADDR", "--markers FILE", "Ctrl-K 0-9", "Ctrl-Q 0-9",
        "Ctrl-Q M  the markers", "Ctrl-Q G  go to a place", "Ctrl-G    go to the offset",
        "In the help window, F1 turns to the next page", "--set OFFSET=HEX", "--expect OFFSET=HEX", "--apply PATCH", "--dry-run", "--force", "--format=FORM",
        "mounted or in use"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Steps from newline to newline; end is set in the body before the loop's step reads it. The
  // length leaves out the newline and is counted in bytes, and 79 keeps a line clear of the last
  // column of an 80-column terminal.
  for (size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace quor
