// SPDX-License-Identifier: MIT
// The command table against what the user reads about the keys: the key summary
// on row 23, both pages of the help window and --help's key list. Every command
// has its line, and every line names a command (or a key that is not one of the
// editor's commands, such as ESC at a prompt). And the two-key commands: a
// prefix, its choices on row 23, and the second key with or without Ctrl.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "editor/command_line.h"
#include "screen/help_text.h"
#include "screen/help_window.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

// Keys the help texts name that the editor's command loop does not dispatch:
// ESC belongs to the prompts, Ctrl-C to the console, Alt with a digit to the
// key decoder, F1 inside the window to the window itself.
constexpr std::string_view kWindowNotes[] = {"ESC    : General Abort Key", "Alt-1..Alt-0", "Ctrl-C",
                                             "Value types:", "F1: the first page again", "F1: the next page"};
constexpr std::string_view kUsageNotes[] = {"ESC", "Ctrl-C", "Alt-1 .. Alt-0", "In the help window",
                                            "first, and back"};

bool ContainsAny(std::string_view line, const std::vector<std::string_view>& parts) {
  for (const std::string_view part : parts) {
    if (line.find(part) != std::string_view::npos) return true;
  }
  return false;
}

// Every line of the help window, on every page, that names a key: blank ones
// and those indented further, which go on with the line before, left out.
std::vector<std::string> WindowLines(const CommandTable& table) {
  std::vector<std::string> lines(kHelpLines.begin(), kHelpLines.end());
  for (const auto& page : LaterHelpPages(table)) {
    for (const std::string_view line : page) {
      if (!line.empty() && !line.starts_with("    ")) lines.emplace_back(line);
    }
  }
  return lines;
}

// The key of each line of --help's key list: its text up to two blanks. Lines
// indented further continue the one before.
std::vector<std::string> UsageKeys() {
  const std::string help = HelpText();
  const size_t from = help.find("Editor keys:\n");
  const size_t to = help.find("\n\n", from);
  std::vector<std::string> keys;
  for (size_t at = help.find('\n', from) + 1; at < to;) {
    const size_t end = help.find('\n', at);
    const std::string line = help.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("  ") || line[2] == ' ') continue;
    keys.push_back(line.substr(2, line.find("  ", 2) - 2));
  }
  return keys;
}

TEST(CommandTable, TheKeySummaryIsMadeOfTheRows) {
  Session run;
  const CommandTable& table = run.Ed.Commands;
  EXPECT_EQ(table.KeySummary(false), "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit");
  EXPECT_EQ(table.KeySummary(true), "F1-Help  F2-Mode  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit")
      << "view only: the keys that need a writable file are left out";
}

TEST(CommandTable, EveryCommandHasItsLineInTheHelpWindowAndEveryLineACommand) {
  Session run;
  const CommandTable& table = run.Ed.Commands;
  const std::vector<std::string> lines = WindowLines(table);
  std::vector<std::string_view> named(std::begin(kWindowNotes), std::end(kWindowNotes));
  for (const Command& row : table.Rows()) {
    // The design's window names no arrow key and no typed character.
    if (row.Help.empty()) {
      EXPECT_TRUE(row.Usage == "arrows" || row.Usage == "typing") << row.Usage;
      continue;
    }
    bool found = false;
    for (const std::string& line : lines) found = found || line.find(row.Help) != std::string::npos;
    EXPECT_TRUE(found) << "no line of the help window names " << row.Help;
    named.push_back(row.Help);
  }
  for (const std::string& line : lines) EXPECT_TRUE(ContainsAny(line, named)) << "no command for: " << line;
}

TEST(CommandTable, EveryCommandHasItsLineInTheHelpTextAndEveryLineACommand) {
  Session run;
  const std::vector<std::string> keys = UsageKeys();
  ASSERT_GT(keys.size(), 20u);
  std::vector<std::string_view> named;
  for (const Command& row : run.Ed.Commands.Rows()) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), row.Usage), keys.end()) << "--help does not list " << row.Usage;
    named.push_back(row.Usage);
  }
  for (const std::string& key : keys) {
    bool known = std::find(named.begin(), named.end(), key) != named.end();
    for (const std::string_view note : kUsageNotes) known = known || key.starts_with(note);
    EXPECT_TRUE(known) << "no command for --help's line " << key;
  }
}

// Rows a test installs: Ctrl-U, which no command of the program's uses, as a
// prefix with two choices, the second needing a writable file.
struct Prefixed {
  int begins = 0, ends = 0;
  void Install(Editor& ed) {
    const PcKey ctrlU = Plain(CtrlKey('U'));
    ed.Commands.Add({
        {PrefixKey(ctrlU), kNeedsNothing, {}, "", "", "Test:"},
        {AfterPrefix(ctrlU, 'B'), kNeedsNothing, [this](Editor&) { ++begins; }, "", "", "B begin"},
        {AfterPrefix(ctrlU, 'U'), kNeedsWritableFile, [this](Editor&) { ++ends; }, "", "", "U end"},
    });
  }
};

TEST(CommandTable, ASecondKeyAfterAPrefixCountsWithOrWithoutCtrl) {
  // byte0: the first byte in the hex column afterwards; a key after the
  // prefix is never typed into the page, the one after that is.
  struct Case {
    const char* keys;
    int begins, ends, beeps;
    const char* byte0;
  } cases[] = {
      {"Ctrl-U b", 1, 0, 0, "2E"},         {"Ctrl-U B", 1, 0, 0, "2E"},      {"Ctrl-U Ctrl-B", 1, 0, 0, "2E"},
      {"Ctrl-U u Ctrl-U U", 0, 2, 0, "2E"}, {"Ctrl-U Ctrl-U", 0, 1, 0, "2E"}, {"Ctrl-U Esc", 0, 0, 0, "2E"},
      {"Ctrl-U x", 0, 0, 1, "2E"},          {"Ctrl-U F1", 0, 0, 1, "2E"},     {"Ctrl-U 1 b", 0, 0, 1, "0B"},
      {"b", 0, 0, 0, "0B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    Session run(c.keys);
    Prefixed rows;
    rows.Install(run.Ed);
    ASSERT_TRUE(run.Run(dir.Write("f.bin", std::string(300, '.'))).ScriptRanOut);
    EXPECT_EQ(rows.begins, c.begins);
    EXPECT_EQ(rows.ends, c.ends);
    EXPECT_EQ(run.Con.BellCount(), c.beeps);
    EXPECT_EQ(run.Row(6, 9, 10), c.byte0);
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << "the key summary is back";
  }
}

TEST(CommandTable, APrefixShowsItsChoicesUntilTheSecondKey) {
  TempDir dir;
  Session run("F7 z z Enter Ctrl-U b");
  Prefixed rows;
  rows.Install(run.Ed);
  std::string waiting, before;
  run.Term.Before(5, [&] { before = run.Row(23, 3, 78); });
  run.Term.Before(6, [&] { waiting = run.Row(23, 3, 78); });
  ASSERT_TRUE(run.Run(dir.Write("f.bin", std::string(300, '.'))).ScriptRanOut);
  EXPECT_EQ(before, "Not found: zz" + std::string(63, ' '));
  EXPECT_EQ(waiting, "Test: B begin  U end" + std::string(56, ' '));
  EXPECT_EQ(rows.begins, 1);
  EXPECT_EQ(run.Row(23, 3, 78), "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit  ");
}

// Two features' rows under one prefix: the label is the first prefix row's,
// a choice may stand for several rows, and a line too wide for row 23 takes
// one blank between its choices instead of two.
TEST(CommandTable, APrefixsChoicesAreOneLineThatFitsRow23) {
  const PcKey ctrlK = Plain(CtrlKey('K'));
  const auto choice = [&](char second, std::string_view summary) {
    return Command{AfterPrefix(ctrlK, second), kNeedsNothing, [](Editor&) {}, "", "", summary};
  };
  CommandTable table;
  table.Add({{PrefixKey(ctrlK), kNeedsNothing, {}, "", "", "Block:"}, choice('B', "B begin"), choice('K', "K end"),
             choice('H', "H hide"), choice('C', "C copy"), choice('W', "W write"), choice('R', "R read"),
             choice('F', "F fill")});
  EXPECT_EQ(table.ChoicesAfter(ctrlK), "Block: B begin  K end  H hide  C copy  W write  R read  F fill");
  table.Add({{PrefixKey(ctrlK), kNeedsNothing, {}, "", "", "Marks:"}, choice('S', "S sums"), choice('0', "0-9 marker"),
             choice('1', ""), choice('2', "")});
  const std::string line = table.ChoicesAfter(ctrlK);
  EXPECT_EQ(line, "Block: B begin K end H hide C copy W write R read F fill S sums 0-9 marker");
  EXPECT_LE(line.size(), kChoicesWidth);
  EXPECT_EQ(table.ChoicesAfter(ctrlK, 200),
            "Block: B begin  K end  H hide  C copy  W write  R read  F fill  S sums  0-9 marker")
      << "two blanks wherever they fit";
}

TEST(CommandTable, ASecondKeyChecksItsCommandsNeeds) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", std::string(300, '.'));
  Session run("Ctrl-U U");
  run.Ed.State.ReadOnly = true;
  Prefixed rows;
  rows.Install(run.Ed);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(rows.ends, 0);
  EXPECT_EQ(run.Con.BellCount(), 1) << "view only: the key that needs a writable file beeps";
}

}  // namespace
}  // namespace quor
