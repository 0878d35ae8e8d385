// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/cp437.h"
#include "core/stop.h"
#include "editor/startup.h"
#include "support/fault_injection.h"
#include "support/in_child.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

struct Stop {
  int exitCode = -1;
  std::string screen;          // the message on the bottom line
  std::string standardError;   // what main prints after the terminal is back
};

bool AsWeAre() { return true; }

Stop OpenThroughStartUp(const std::string& path, bool readOnly) {
  Session run;
  run.Ed.State.ReadOnly = readOnly;
  try {
    RunQuorlin(run.Q, path);
  } catch (const ProgramStop& stop) {
    return Stop{stop.ExitCode, run.Row(24, 1, static_cast<int>(stop.Report.size())),
                ScreenTextToUtf8(stop.Detail)};
  } catch (const test::ScriptEnded&) {
  }
  return Stop{};
}

struct ReportCase {
  const char* name;
  mode_t mode;        // of the file; 0 for none, S_IFIFO for a FIFO
  bool readOnly;
  bool unprivileged;  // permissions only bite for an ordinary user
  const char* reason;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class CouldNotOpenReport : public ::testing::TestWithParam<ReportCase> {};

// The screen keeps the one-line message; standard error says why. (A file
// that can be read but not written opens view-only instead: startup_test.)
TEST_P(CouldNotOpenReport, GivesTheReasonAndTheWayOut) {
  const ReportCase& c = GetParam();
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = dir.PathOf("f.bin");
  if (c.mode == S_IFIFO) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else if (c.mode != 0) {
    dir.Write("f.bin", "data");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
  }
  const auto verdict = test::InChild(c.unprivileged ? test::DropRoot : AsWeAre, [&] {
    const Stop stop = OpenThroughStartUp(path, c.readOnly);
    std::string wrong;
    if (stop.exitCode != 1) wrong += "exit code " + std::to_string(stop.exitCode) + "; ";
    if (stop.screen != "Could not open " + path) wrong += "screen: " + stop.screen + "; ";
    if (stop.standardError != "Could not open " + path + ": " + c.reason) wrong += stop.standardError;
    return wrong;
  });
  if (!verdict) GTEST_SKIP() << "could not drop privileges";
  EXPECT_EQ(*verdict, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CouldNotOpenReport,
    ::testing::Values(
        ReportCase{"missing", 0, false, false, "No such file or directory"},
        ReportCase{"missing_view_only", 0, true, false, "No such file or directory"},
        ReportCase{"fifo", S_IFIFO, false, false, "not a regular file or block device"},
        ReportCase{"fifo_view_only", S_IFIFO, true, false, "not a regular file or block device"},
        ReportCase{"unreadable_file", 0200, false, true, "Permission denied"},
        ReportCase{"unreadable_file_view_only", 0200, true, true, "Permission denied"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A file that cannot be looked at once open is not called a FIFO or a device.
TEST(CouldNotOpenReport, AFailedLookAtTheOpenFileGivesTheSystemsReason) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "data");
  const test::FaultPlan plan({test::Fault::Failing(test::Call::kFstat, EIO).At(path).Always()});
  const Stop stop = OpenThroughStartUp(path, false);
  EXPECT_GT(plan.Hits(), 0);
  EXPECT_EQ(stop.exitCode, 1);
  EXPECT_EQ(stop.standardError, "Could not open " + path + ": Input/output error");
}

}  // namespace
}  // namespace quor
