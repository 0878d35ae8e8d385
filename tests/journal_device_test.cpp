// SPDX-License-Identifier: MIT
// The journal of a block device follows the disk, not the node's name: a loop
// device's is its backing file's at its offset, found at whatever node the
// image is attached, and never that of another image at the same node. A
// device or file that refuses writing gets no undo that claims a write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "journal_support.h"
#include "support/loop_device.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::LoopDevice;
using test::Printed;
using test::TempDir;

class DiskImages : public ::testing::Test {
 protected:
  // Byte 0 saved as 0x41 through a link to the node, as /dev/disk/by-id/... is one.
  void SaveByteZero(const std::string& device) const {
    const std::string link = dir.PathOf("by-id-link");
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(device.c_str(), link.c_str()), 0);
    test::Session run("4 1 PgDn y");
    run.Run(link);
    ASSERT_EQ(run.Ed.State.LoadedPage, 1) << run.Row(23);
  }
  std::string Saved() const { return "A" + original.substr(1); }

  TempDir dir;
  TempDir state;
  test::ScopedEnv stateHome{"XDG_STATE_HOME", state.Path().c_str()};
  const std::string original = test::CountingBytes(64 * 1024);
  const std::string disk = dir.Write("disk.img", original);
  const std::string clone = dir.Write("clone.img", original);
};

TEST_F(DiskImages, TheJournalFollowsTheImageFromNodeToNode) {
  std::string node;
  {
    LoopDevice loop(disk);
    if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
    SaveByteZero(loop.Device());
    node = loop.Device();
    const Printed p = test::Ran(PrintHistory, node);
    EXPECT_NE(p.Out.find("#1  TIME  0x00000000 (0)  0x0: 00 -> 41\n"), std::string::npos) << p.Out << p.Err;
  }
  ASSERT_EQ(test::ReadAll(disk), Saved());

  // Another image where disk.img was, and disk.img at the next free node.
  LoopDevice other(clone);
  LoopDevice again(disk);
  if (other.Device().empty() || again.Device().empty()) GTEST_SKIP() << other.Reason() << again.Reason();
  EXPECT_EQ(test::Ran(PrintHistory, other.Device()).Out.find("#1"), std::string::npos)
      << "the other image's node lists none of disk.img's saves";
  EXPECT_EQ(test::Ran(PrintPatch, other.Device()).Out, "");
  EXPECT_EQ(test::Reverted(other.Device()).ExitCode, 1);

  const Printed history = test::Ran(PrintHistory, again.Device());
  EXPECT_NE(history.Out.find("#1  TIME  0x00000000 (0)  0x0: 00 -> 41\n"), std::string::npos)
      << again.Device() << ": " << history.Out << history.Err;
  const Printed revert = test::Reverted(again.Device());
  EXPECT_EQ(revert.ExitCode, 0) << revert.Err;
  other.Detach();
  again.Detach();
  EXPECT_EQ(test::ReadAll(clone), original) << "the other image was never written";
  EXPECT_EQ(test::ReadAll(disk), original) << "the save was undone in its own image";
}

// The same backing file's name at the same offset, but not the same disk:
// smaller now, or another file renamed into its place.
struct Another {
  const char* Name;
  std::vector<std::string> Options;
  bool Replaced;
  const char* Why;
};
void PrintTo(const Another& c, std::ostream* os) { *os << c.Name; }

class AnotherDisk : public DiskImages, public ::testing::WithParamInterface<Another> {};

TEST_P(AnotherDisk, EveryCommandRefusesWithTheReason) {
  const Another& c = GetParam();
  {
    LoopDevice loop(disk);
    if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
    SaveByteZero(loop.Device());
  }
  if (c.Replaced) {
    ASSERT_EQ(::rename(clone.c_str(), disk.c_str()), 0);
  }
  const std::string before = test::ReadAll(disk);
  LoopDevice loop(disk, c.Options);
  ASSERT_FALSE(loop.Device().empty()) << loop.Reason();
  const std::string expected =
      "quor: " + loop.Device() + " now holds another disk (" + c.Why + "), so its journal is not used.\n";
  for (const auto& [name, printed] : {std::pair{"--history", test::Ran(PrintHistory, loop.Device())},
                                      std::pair{"--patch", test::Ran(PrintPatch, loop.Device())},
                                      std::pair{"--revert", test::Reverted(loop.Device())}}) {
    EXPECT_EQ(printed.ExitCode, 1) << name;
    EXPECT_EQ(printed.Out, "") << name;
    EXPECT_EQ(printed.Err, expected) << name;
  }
  loop.Detach();
  EXPECT_EQ(test::ReadAll(disk), before);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, AnotherDisk,
    ::testing::Values(
        Another{"Smaller", {"--sizelimit", "32768"}, false, "32768 bytes, its saves were made to one of 65536"},
        Another{"AnotherBackingFile", {}, true, "its backing file is another file than its saves were made to"}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// A device attached read-only, and an immutable file: the undo is refused and
// nothing in the journal says it was written; a later revert undoes the save.
TEST_F(DiskImages, ARevertOnAReadOnlyDeviceClaimsNoWrite) {
  {
    LoopDevice loop(disk);
    if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
    SaveByteZero(loop.Device());
  }
  {
    LoopDevice readOnly(disk, {"--read-only"});
    ASSERT_FALSE(readOnly.Device().empty()) << readOnly.Reason();
    const Printed p = test::Reverted(readOnly.Device());
    EXPECT_EQ(p.ExitCode, 1);
    EXPECT_EQ(p.Out, "");
    EXPECT_NE(p.Err.find("Operation not permitted"), std::string::npos) << p.Err;
    const Printed history = test::Ran(PrintHistory, readOnly.Device());
    EXPECT_EQ(history.Out.find("[undone by"), std::string::npos) << history.Out;
    EXPECT_EQ(history.Out.find("[undoes #1]\n"), std::string::npos) << "an undo that claims a write\n" << history.Out;
  }
  EXPECT_EQ(test::ReadAll(disk), Saved());
  LoopDevice writable(disk);
  ASSERT_FALSE(writable.Device().empty()) << writable.Reason();
  const Printed p = test::Reverted(writable.Device());
  EXPECT_EQ(p.ExitCode, 0) << p.Err;
  EXPECT_NE(p.Out.find("Undid #1 "), std::string::npos) << p.Out;
  writable.Detach();
  EXPECT_EQ(test::ReadAll(disk), original);
}

TEST_F(DiskImages, ARevertOnAnImmutableFileClaimsNoWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file immutable";
  test::Session run("4 1 PgDn y");
  run.Run(disk);
  std::string output;
  if (test::RunProgram({"chattr", "+i", disk}, output) != 0) GTEST_SKIP() << "no immutable files here: " << output;
  const Printed p = test::Reverted(disk);
  test::RunProgram({"chattr", "-i", disk}, output);
  EXPECT_EQ(p.ExitCode, 1);
  EXPECT_NE(p.Err.find("Operation not permitted"), std::string::npos) << p.Err;
  EXPECT_EQ(test::ReadAll(disk), Saved());
  const Printed history = test::Ran(PrintHistory, disk);
  EXPECT_EQ(history.Out.find("[undoes #1]\n"), std::string::npos) << history.Out;
  EXPECT_EQ(test::Reverted(disk).ExitCode, 0);
  EXPECT_EQ(test::ReadAll(disk), original);
}

}  // namespace
}  // namespace quor
