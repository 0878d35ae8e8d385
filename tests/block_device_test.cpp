// SPDX-License-Identifier: MIT
// A block device, as disk images are edited: a loop device over a file. Where the
// machine does not allow one, the test says why it skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/loop_device.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::LoopDevice;

TEST(BlockDevice, LengthPageAndSaveOnALoopDevice) {
  test::TempDir dir;
  const std::string original = test::CountingBytes(64 * 1024);
  const std::string backing = dir.Write("disk.img", original);
  LoopDevice loop(backing);
  if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();

  // The last byte of the device changed, saved on the way back to the top.
  test::Session run("Ctrl-End 4 1 Ctrl-Home y");
  const auto out = run.Run(loop.Device());
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_EQ(run.Ed.State.FileSize, 65536);
  EXPECT_EQ(run.Row(4, 36, 43), "   65536");
  EXPECT_EQ(run.Row(6, 9, 31), "00 01 02 03 04 05 06 07") << "page 0, read from the device";
  EXPECT_EQ(run.Ed.State.LoadedPage, 0);

  loop.Detach();
  std::string expected = original;
  expected.back() = 0x41;
  EXPECT_EQ(test::ReadAll(backing), expected);
}

// A disk image compared with the device it was taken from, one byte apart:
// Ctrl-N finds it, Ctrl-R comes back to the only other run. A second device
// node of the same device is the same file.
TEST(BlockDevice, ComparedWithALoopDevice) {
  test::TempDir dir;
  const std::string original = test::CountingBytes(256 * 1024);
  std::string image = original;
  image[200000] = 'X';
  image[10] = 'X';
  const std::string backing = dir.Write("disk.img", original);
  LoopDevice loop(backing);
  if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
  const std::string path = dir.Write("image.img", image);

  test::Session run("Ctrl-N Ctrl-N Ctrl-R");
  ASSERT_EQ(run.CompareWith(loop.Device(), path), "");
  EXPECT_EQ(run.Q.Compare.Other()->Size(), 256 * 1024);
  const auto out = run.Run(path);
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_EQ(run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset, 10);
  EXPECT_EQ(run.Attr(36 + 4 * 2, 7), 0x41) << "byte 10's decimal cell: the cursor on a marked byte";
  EXPECT_EQ(run.Row(25, 60, 78), "vs 0A  10    1 diff");

  test::Session again;
  EXPECT_EQ(again.CompareWith(loop.Device(), loop.Device()),
            loop.Device() + " and " + loop.Device() + " are the same file: nothing to compare");
  const std::string node = dir.PathOf("node");
  struct stat device;
  ASSERT_EQ(::stat(loop.Device().c_str(), &device), 0);
  if (::mknod(node.c_str(), S_IFBLK | 0600, device.st_rdev) == 0) {
    test::Session other;
    EXPECT_EQ(other.CompareWith(node, loop.Device()),
              loop.Device() + " and " + node + " are the same file: nothing to compare");
  }
}

}  // namespace
}  // namespace quor
