// SPDX-License-Identifier: MIT
// The real program with chosen system calls failing or coming short: what the
// user sees, how the program ends, and what the file holds afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_injection.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Call;
using test::Fault;
using test::FaultPlan;
using test::Session;
using test::TempDir;

constexpr int kRunsOn = -1;     // the program is still running when the keys run out
constexpr int kAnyCode = -2;    // the exit code is not this table's concern

struct RowText {
  int Row, From, To;
  const char* Text;
};

struct FaultCase {
  const char* Name;
  std::vector<Fault> Faults;  // "{file}" and "{dir}" in a path stand for the fixture's
  const char* Argument;       // likewise
  const char* Keys;
  int ArmAtKey;               // 0: armed from the start
  int ExitCode;
  const char* Shown;          // how the stop's report, or else row 23 from column 3, begins
  std::vector<std::pair<int, char>> Written;  // the bytes of the 300-byte file that changed
  std::vector<RowText> Rows = {};
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }

std::string Filled(std::string text, const TempDir& dir) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{file}", dir.PathOf("f.bin")},
                                    {"{dir}", dir.Path()}}) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
  }
  return text;
}

// The browser moves the process about, and a failing getcwd keeps it from coming back.
class FaultTable : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override { ASSERT_NE(::getcwd(saved_, sizeof saved_), nullptr); }
  void TearDown() override { EXPECT_EQ(::chdir(saved_), 0); }

 private:
  char saved_[4096] = {};
};

TEST_P(FaultTable, ShowsStopsAndKeepsTheFile) {
  const FaultCase& c = GetParam();
  TempDir dir;
  const std::string original = test::CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  std::vector<Fault> faults = c.Faults;
  for (Fault& f : faults) f.Path = Filled(f.Path, dir);

  Session run(c.Keys);
  std::optional<FaultPlan> plan;
  if (c.ArmAtKey == 0) plan.emplace(faults);
  if (c.ArmAtKey > 0) run.Term.Before(c.ArmAtKey, [&] { plan.emplace(faults); });
  const auto out = run.Run(Filled(c.Argument, dir));
  ASSERT_TRUE(plan.has_value());
  EXPECT_GT(plan->Hits(), 0) << "the fault never fired";
  plan.reset();

  if (c.ExitCode == kRunsOn) {
    EXPECT_TRUE(out.ScriptRanOut) << out.Report;
    EXPECT_EQ(run.Row(23, 3, 80).rfind(Filled(c.Shown, dir), 0), 0u) << run.Row(23);
  } else {
    ASSERT_TRUE(out.Stopped);
    if (c.ExitCode != kAnyCode) {
      EXPECT_EQ(out.ExitCode, c.ExitCode);
    }
    EXPECT_EQ(out.Report.rfind(Filled(c.Shown, dir), 0), 0u) << out.Report;
  }
  for (const RowText& r : c.Rows) EXPECT_EQ(run.Row(r.Row, r.From, r.To), r.Text) << "row " << r.Row;
  std::string expected = original;
  for (const auto& [offset, value] : c.Written) expected[static_cast<size_t>(offset)] = value;
  EXPECT_EQ(test::ReadAll(path), expected);
}

const RowText kPageOneLastRow{21, 9, 31, "F8 F9 FA FB FC FD FE FF"};
const RowText kAtByte200{4, 58, 66, "      200"};  // the position field
const std::vector<RowText> kReportScrolledIn = {
    {22, 1, 3, "└──"}, {23, 1, 80, "                                                                                "},
    {24, 1, 36, "Runtime error 005 at read of page 1."}, {25, 1, 80, "                                                                                "}};

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultTable,
    ::testing::Values(
        // Page reads: a failure stops the program before the page could be shown or saved.
        // The report scrolls the screen up by two rows; the value row is blanked first, as the design has it.
        // The faults on reads, writes and syncs name the file: the journal has calls of its own.
        FaultCase{"SecondPageReadFails", {Fault::Failing(Call::kPread, EIO).After(1).At("{file}")}, "{file}",
                  "PgDn 4 1 PgDn y", 0, EIO, "Runtime error 005 at read of page 1.", {}, kReportScrolledIn},
        FaultCase{"EveryPageReadFails", {Fault::Failing(Call::kPread, EIO).Always().At("{file}")}, "{file}",
                  "4 1 PgDn y", 0, EIO, "Runtime error 005 at read of page 0.", {}},
        // The load of page 0, and the looks before and after the save's record.
        FaultCase{"ReadFailsAfterASave", {Fault::Failing(Call::kPread, EIO).After(3).At("{file}")}, "{file}",
                  "4 1 PgDn y", 0, EIO, "Runtime error 005 at read of page 1.", {{0, 'A'}}},
        FaultCase{"ReadShortOfThePageIsContinued", {Fault::Short(Call::kPread, 50).After(1).At("{file}")}, "{file}",
                  "PgDn", 0, kRunsOn, "F1-Help", {}, {kPageOneLastRow}},
        // Writes and the sync.
        FaultCase{"WriteStoringPartIsContinued", {Fault::Short(Call::kPwrite, 10).At("{file}")}, "{file}",
                  "4 1 PgDn y", 0, kRunsOn, "F1-Help", {{0, 'A'}}},
        FaultCase{"WriteStoringNothingIs101", {Fault::Short(Call::kPwrite, 0).At("{file}")}, "{file}", "4 1 PgDn y",
                  0, 101, "Runtime error 101 at write of page 0.", {}},
        FaultCase{"WriteRefused", {Fault::Failing(Call::kPwrite, EIO).At("{file}")}, "{file}", "4 1 PgDn y", 0,
                  EIO, "Runtime error 005 at write of page 0.", {}},
        // A full file system is for the user to mend: the edits stay.
        FaultCase{"WriteRefusedForWantOfSpace", {Fault::Failing(Call::kPwrite, ENOSPC).At("{file}")}, "{file}",
                  "4 1 PgDn y", 0, kRunsOn, "Could not save page 0: No space left on device. The changes are kept.",
                  {}},
        // A write that stores part of the page and then fails: the old bytes go back over that part.
        FaultCase{"WriteFailingHalfWayPutsTheOldBytesBack",
                  {Fault::Short(Call::kPwrite, 10).At("{file}"), Fault::Failing(Call::kPwrite, EIO).At("{file}")},
                  "{file}", "4 1 PgDn y", 0, EIO, "Runtime error 005 at write of page 0; its old bytes are back.",
                  {}},
        FaultCase{"WriteFailingHalfWaySaysWhatIsNew",
                  {Fault::Short(Call::kPwrite, 10).At("{file}"),
                   Fault::Failing(Call::kPwrite, ENOSPC).Always().At("{file}")},
                  "{file}", "4 1 PgDn y", 0, ENOSPC, "Runtime error 028 at write of page 0; 10 of its bytes are new.",
                  {{0, 'A'}}},
        FaultCase{"SyncFails", {Fault::Failing(Call::kSync, EIO).At("{file}")}, "{file}", "4 1 PgDn y", 0, EIO,
                  "Runtime error 005 at sync of page 0.", {{0, 'A'}}},
        // Opening, the length, and the looks at the file just before a write.
        // Refused for reading too: a file that can only be read opens view-only.
        FaultCase{"OpenRefused", {Fault::Failing(Call::kOpen, EACCES).At("{file}").Always()}, "{file}", "", 0,
                  kAnyCode, "Could not open {file}", {}},
        FaultCase{"LengthFailsAtStart", {Fault::Failing(Call::kLength, EIO)}, "{file}", "", 0, EIO,
                  "Runtime error 005 at length of the file.", {}},
        FaultCase{"LengthFailsBeforeTheWrite", {Fault::Failing(Call::kLength, EIO)}, "{file}", "4 1 PgDn y", 3,
                  EIO, "Runtime error 005 at length of the file.", {}},
        FaultCase{"StatusOfTheOpenFileFails", {Fault::Failing(Call::kFstat, EIO)}, "{file}", "4 1 PgDn y", 3,
                  EIO, "Runtime error 005 at status of the file.", {}},
        FaultCase{"PathCannotBeLookedAt", {Fault::Failing(Call::kStat, EACCES).At("{file}")}, "{file}",
                  "4 1 PgDn y", 3, kRunsOn, "The file is no longer at its path, so nothing was written.", {}},
        FaultCase{"ReadOfThePageOnDiskFails", {Fault::Failing(Call::kPread, EIO).At("{file}")}, "{file}",
                  "4 1 PgDn y", 3, EIO, "Runtime error 005 at read of page 0.", {}},
        // The search asks where the data lies (lseek with SEEK_DATA); a file system
        // that cannot say turns the holes off, and every byte is searched.
        FaultCase{"DataExtentsUnknownForward", {Fault::Failing(Call::kLength, EINVAL).Always().At("{file}")},
                  "{file}", "Shift-F7 C 8 C 9 Enter", 1, kRunsOn, "F1-Help", {}, {kAtByte200}},
        FaultCase{"DataExtentsUnknownBackward", {Fault::Failing(Call::kLength, EINVAL).Always().At("{file}")},
                  "{file}", "Ctrl-End Shift-F7 C 8 C 9 Enter Shift-F8", 1, kRunsOn, "F1-Help", {}, {kAtByte200}},
        // The directory calls of the file browser.
        FaultCase{"PatternDirectoryRefused", {Fault::Failing(Call::kChdir, EIO).At("{dir}")}, "{dir}/*.bin",
                  "", 0, EIO, "Runtime error 005 at change to directory {dir}.", {}},
        FaultCase{"CurrentDirectoryUnknown", {Fault::Failing(Call::kGetcwd, EACCES).Always()}, "{dir}/*.bin",
                  "", 0, EACCES, "Runtime error 013 at reading of the current directory.", {}},
        FaultCase{"DirectoryCannotBeOpened", {Fault::Failing(Call::kOpenDir, EACCES)}, "{dir}/*.bin", "", 0,
                  kRunsOn, "", {}, {{6, 14, 16, "../"}, {7, 14, 26, "             "}}},
        FaultCase{"DirectoryReadFails", {Fault::Failing(Call::kReadDir, EIO)}, "{dir}/*.bin", "", 0, kRunsOn, "",
                  {}, {{6, 14, 16, "../"}, {7, 14, 26, "             "}}}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST(PageReads, APageAtTheEndOfTheFileCostsOneRead) {
  for (const int size : {300, 256, 1, 0}) {
    TempDir dir;
    FaultPlan plan;
    Session run("Ctrl-End");
    run.Run(dir.Write("f.bin", test::CountingBytes(static_cast<size_t>(size))));
    const int pages = size > 128 ? 2 : 1;  // the first page, then the last
    EXPECT_EQ(plan.Calls(Call::kPread), pages) << size << " bytes";
  }
}

}  // namespace
}  // namespace quor
