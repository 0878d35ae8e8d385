// SPDX-License-Identifier: MIT
// Block devices as a system administrator meets them: loop devices over disk
// images with an ext4 file system, mounted; a read-only device; a device whose
// cache is older than its bytes. Where loop devices or mounts cannot be had
// here, each test says why it skipped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_support.h"
#include "support/loop_device.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::LoopDevice;
using test::RunProgram;
using test::TempDir;
using Ran = test::Printed;
using test::Quor;

// A file system mounted at a folder, unmounted however the test ends.
class Mounted {
 public:
  Mounted(const std::string& device, const std::string& folder) : folder_(folder) {
    std::string output;
    if (RunProgram({"mkfs.ext4", "-q", "-F", device}, output) != 0) {
      reason_ = "mkfs.ext4 failed: " + output;
      return;
    }
    ::mkdir(folder.c_str(), 0700);
    if (RunProgram({"mount", device, folder}, output) != 0) {
      reason_ = "mount failed: " + output;
      return;
    }
    mounted_ = true;
  }
  ~Mounted() {
    std::string output;
    if (mounted_) RunProgram({"umount", folder_}, output);
  }
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  const std::string& Reason() const { return reason_; }

 private:
  std::string folder_;
  std::string reason_;
  bool mounted_ = false;
};

std::string BytesAt(const std::string& path, off_t offset, size_t count) {
  std::string bytes(count, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd >= 0 ? ::pread(fd, bytes.data(), count, offset) : -1;
  if (fd >= 0) ::close(fd);
  return n == static_cast<ssize_t>(count) ? bytes : std::string("unreadable");
}

class Devices : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir state;
  test::ScopedEnv stateHome{"XDG_STATE_HOME", state.Path().c_str()};
};

// A second loop device over the image of a mounted one: the commands refuse
// to write to it, naming the mount, unless forced; the mount's bytes stay.
TEST_F(Devices, TheCommandsRefuseADeviceOverAMountedOneUnlessForced) {
  const std::string image = dir.Sparse("disk.img", 8 << 20);
  LoopDevice mountedLoop(image);
  if (mountedLoop.Device().empty()) GTEST_SKIP() << mountedLoop.Reason();
  const Mounted mount(mountedLoop.Device(), dir.PathOf("mnt"));
  if (!mount.Reason().empty()) GTEST_SKIP() << mount.Reason();
  LoopDevice other(image);
  if (other.Device().empty()) GTEST_SKIP() << other.Reason();
  const std::string patch = dir.Write("p.txt", "00000010: aabb\n");
  const std::string why = mountedLoop.Device() + " is mounted at " + dir.PathOf("mnt") + " (--force writes anyway)";
  const std::string before = BytesAt(other.Device(), 0, 1024);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--set", "0x10=AA BB"}, {"--apply", patch}, {"--set", "0x10=AA", "--expect", "0=00"}}) {
    std::vector<std::string> line = args;
    line.push_back(other.Device());
    const Ran ran = Quor(line);
    EXPECT_EQ(ran.ExitCode, 1) << args[0];
    EXPECT_EQ(ran.Err, "quor: " + why + ", so nothing was written.\n") << args[0];
  }
  EXPECT_EQ(BytesAt(other.Device(), 0, 1024), before);
  // What would change is still shown: a dry run writes nothing.
  EXPECT_EQ(Quor({"--dry-run", "--set", "0x10=AA", other.Device()}).Out, "00000010: aa\n");

  // The boot block before ext4's superblock is the file system's to leave alone, not ours to guard.
  const Ran forced = Quor({"--force", "--set", "0x10=AA BB", other.Device()});
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
  EXPECT_EQ(BytesAt(other.Device(), 0x10, 2), "\xAA\xBB");
  const Ran revert = Quor({"--revert", other.Device()});
  EXPECT_EQ(revert.ExitCode, 1);
  EXPECT_EQ(revert.Err, "quor: cannot undo #1: " + why + ", so nothing was changed.\n");
  EXPECT_EQ(Quor({"--revert", "--force", other.Device()}).ExitCode, 0);
  EXPECT_EQ(BytesAt(other.Device(), 0, 1024), before);
}

// An MBR with one partition from sector 2048 to the end, as fdisk makes one.
std::string WithOnePartition(int64_t size) {
  std::string mbr(512, '\0');
  const uint32_t start = 2048, count = static_cast<uint32_t>(size / 512) - start;
  char* entry = mbr.data() + 0x1BE;
  entry[4] = static_cast<char>(0x83);  // Linux
  for (int k = 0; k < 4; ++k) {
    entry[8 + k] = static_cast<char>(start >> (8 * k) & 0xFF);
    entry[12 + k] = static_cast<char>(count >> (8 * k) & 0xFF);
  }
  mbr[510] = static_cast<char>(0x55);
  mbr[511] = static_cast<char>(0xAA);
  return mbr;
}

// The whole disk edited while one of its partitions is mounted: the save asks
// first, and only Y writes.
TEST_F(Devices, TheEditorAsksBeforeWritingToADiskWhosePartitionIsMounted) {
  constexpr int64_t kSize = 8 << 20;
  const std::string image = dir.Sparse("disk.img", kSize);
  {
    const std::string mbr = WithOnePartition(kSize);
    const int fd = ::open(image.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, mbr.data(), mbr.size(), 0), 512);
    ::close(fd);
  }
  LoopDevice disk(image, {"--partscan"});
  if (disk.Device().empty()) GTEST_SKIP() << disk.Reason();
  const std::string partition = disk.Device() + "p1";
  // Where the kernel did not read the table at the attach, partx asks it to.
  std::string output;
  if (::access(partition.c_str(), F_OK) != 0) RunProgram({"partx", "--add", disk.Device()}, output);
  if (::access(partition.c_str(), F_OK) != 0) GTEST_SKIP() << "no partition device " << partition << ": " << output;
  const Mounted mount(partition, dir.PathOf("mnt"));
  if (!mount.Reason().empty()) GTEST_SKIP() << mount.Reason();
  const std::string said = partition + " is mounted at " + dir.PathOf("mnt");

  test::Session refused("4 1 PgDn y n");
  refused.Run(disk.Device());
  EXPECT_EQ(refused.Row(23, 3, 78).substr(0, 21 + said.size() + 1), "Nothing was written: " + said + ".");
  EXPECT_EQ(BytesAt(disk.Device(), 0, 1), std::string(1, '\0'));

  test::Session agreed("4 1 PgDn y y");
  agreed.Run(disk.Device());
  EXPECT_EQ(BytesAt(disk.Device(), 0, 1), "A");
}

// A device set read-only opens for viewing, saying why, instead of failing
// at the first save.
TEST_F(Devices, AReadOnlyDeviceOpensViewOnlyWithTheReason) {
  const std::string image = dir.Write("disk.img", test::CountingBytes(64 * 1024));
  LoopDevice loop(image, {"--read-only"});
  if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
  test::Session run;
  const auto out = run.Run(loop.Device());
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_TRUE(run.Ed.State.ReadOnly);
  EXPECT_EQ(run.Row(23, 3, 51), "Opened for viewing only: the device is read-only.");
  // The commands refuse it before anything is kept.
  const Ran set = Quor({"--set", "0=01", loop.Device()});
  EXPECT_EQ(set.ExitCode, 1);
  EXPECT_EQ(set.Err, "quor: " + loop.Device() + " is set read-only, so nothing was written.\n");
  EXPECT_EQ(Quor({"--history", loop.Device()}).Out.rfind("No saves of ", 0), 0u) << "an entry was kept";
  EXPECT_EQ(BytesAt(loop.Device(), 0, 1), std::string(1, '\0'));
}

// Row 25 shows the device's sector size and the cursor's sector where the
// other features leave it free: the tail, or, with a compared file there, the
// view's part while the value row is off.
TEST_F(Devices, RowTwentyFiveShowsTheCursorsSector) {
  const std::string image = dir.Write("disk.img", test::CountingBytes(64 * 1024));
  LoopDevice loop(image);
  if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
  test::Session alone("Ctrl-End");
  alone.Run(loop.Device());
  EXPECT_EQ(alone.Row(25, 60, 79), "sector 127 of 512 B ");

  // The value row is on at first: four Ctrl-T turn it off.
  test::Session compared("F5 1 0 2 4 Enter Ctrl-T Ctrl-T Ctrl-T Ctrl-T");
  ASSERT_EQ(compared.CompareWith(image, loop.Device()), "");
  compared.Run(loop.Device());
  EXPECT_EQ(compared.Row(25, 1, 20), "sector 2 of 512 B   ");
  EXPECT_EQ(compared.Row(25, 60, 62), "vs ");
}

// After another device over the same image changed bytes, this device's cache
// still holds the old ones: --revert and --expect look past it, at the bytes
// the device holds.
TEST_F(Devices, TheChecksReadTheDeviceNotAStaleCache) {
  const std::string image = dir.Write("disk.img", test::CountingBytes(64 * 1024));
  LoopDevice loop(image);
  if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
  // Held open, as a file system or another program holds it: the cache outlives each command.
  const int holder = ::open(loop.Device().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(Quor({"--set", "0x10=AA", loop.Device()}).ExitCode, 0);
  ASSERT_EQ(BytesAt(loop.Device(), 0x10, 1), "\xAA") << "the device's cache holds the byte";
  // Another writer, under the device: the image itself.
  const int fd = ::open(image.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "\x55", 1, 0x10), 1);
  ASSERT_EQ(::fsync(fd), 0);
  ::close(fd);

  const Ran expect = Quor({"--set", "0x20=01", "--expect", "0x10=AA", loop.Device()});
  EXPECT_EQ(expect.ExitCode, 1);
  EXPECT_EQ(expect.Err, "quor: at 0x10: expected AA, found 55, so nothing was written.\n");
  const Ran revert = Quor({"--revert", loop.Device()});
  EXPECT_EQ(revert.ExitCode, 1);
  EXPECT_NE(revert.Err.find("no longer those it wrote"), std::string::npos) << revert.Err;
  ::close(holder);
  loop.Detach();
  EXPECT_EQ(BytesAt(image, 0x10, 1), "\x55");
  EXPECT_EQ(BytesAt(image, 0x20, 1), " ");
}

}  // namespace
}  // namespace quor
