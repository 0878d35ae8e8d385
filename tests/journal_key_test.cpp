// SPDX-License-Identifier: MIT
// A file has one journal whatever name it is opened by: links to it, folders
// linked on the way, and the name the commands are given all lead to the same
// records; a file put in its place is another file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "editor/journal_command.h"
#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "journal_support.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Printed;
using test::TempDir;

// The command line's way in, which makes the name absolute as the editor does.
Printed Command(CommandLine::Action action, const std::string& name, int count = 1) {
  CommandLine line;
  line.Do = action;
  line.Argument = name;
  line.RevertCount = count;
  std::ostringstream out, err;
  const int code = RunJournalCommand(line, out, err);
  return {code, test::WithoutTimes(out.str()), err.str()};
}

class Names : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(dir.PathOf("real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("real", dir.PathOf("linked").c_str()), 0);
    real = dir.Write("real/f.bin", original);
    ASSERT_EQ(::symlink("f.bin", dir.PathOf("real/link.bin").c_str()), 0);
  }
  // Saves byte `at` of page 0 as 0x41, the file opened by name.
  void SaveBy(const std::string& name, int at) const {
    std::string keys;
    for (int k = 0; k < at; ++k) keys += "Right ";
    test::Session run(keys + "4 1 PgDn y");
    run.Run(name);
  }

  TempDir dir;
  TempDir state;
  test::ScopedEnv stateHome{"XDG_STATE_HOME", state.Path().c_str()};
  const std::string original = test::CountingBytes(300);
  std::string real;
};

TEST_F(Names, EveryNameOfTheFileFindsTheSameRecords) {
  const std::string link = dir.PathOf("real/link.bin");
  const std::string throughFolder = dir.PathOf("linked/f.bin");
  const std::string linkThroughFolder = dir.PathOf("linked/link.bin");
  SaveBy(link, 0);
  SaveBy(throughFolder, 1);
  SaveBy(real, 2);
  for (const std::string& name : {real, link, throughFolder, linkThroughFolder}) {
    const Printed p = Command(CommandLine::Action::kHistory, name);
    EXPECT_EQ(p.ExitCode, 0) << name << ": " << p.Err;
    EXPECT_EQ(p.Out.substr(p.Out.find('\n') + 1), "#3  TIME  0x00000000 (0)  0x2: 02 -> 41\n"
                     "#2  TIME  0x00000000 (0)  0x1: 01 -> 41\n"
                     "#1  TIME  0x00000000 (0)  0x0: 00 -> 41\n")
        << name;
  }
  const Printed patch = Command(CommandLine::Action::kPatch, linkThroughFolder);
  EXPECT_EQ(patch.Out, "00000000: 4141 41\n");
  const Printed revert = Command(CommandLine::Action::kRevert, throughFolder, 3);
  EXPECT_EQ(revert.ExitCode, 0) << revert.Err;
  EXPECT_EQ(test::ReadAll(real), original);
}

TEST_F(Names, TheTitleKeepsTheNameAsTyped) {
  test::Session run;
  run.Run(dir.PathOf("real/link.bin"));
  EXPECT_EQ(run.Row(4, 3, 10), "link.bin");
}

// A copy with the same bytes renamed over the file is another file: what was
// saved into the first is not undone in the second.
TEST_F(Names, RevertRefusesAFileReplacedByACopy) {
  SaveBy(real, 0);
  const std::string copy = dir.Write("real/copy.bin", test::ReadAll(real));
  ASSERT_EQ(std::rename(copy.c_str(), real.c_str()), 0);
  const std::string before = test::ReadAll(real);
  const Printed p = test::Reverted(real);
  EXPECT_EQ(p.ExitCode, 1);
  EXPECT_EQ(p.Err, "quor: cannot undo #1: " + real +
                       " is not the file it was saved to (another file, or a copy, took its place), so nothing "
                       "was changed.\n");
  EXPECT_EQ(test::ReadAll(real), before);
  EXPECT_EQ(ReadJournal(real).Records.size(), 1u) << "no undo was recorded";
}

}  // namespace
}  // namespace quor
