// SPDX-License-Identifier: MIT
// The CPUs the process may use: its affinity mask, cut to its control group's
// CPU quota as cgroup v2 (cpu.max) and v1 (cpu.cfs_quota_us, cpu.cfs_period_us)
// write it, in the group and every group above it that the process can see.
#include <sched.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "filewalk/cpu_share.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::TempDir;

TEST(CpuShare, QuotasAsTheControlGroupsWriteThem) {
  const struct {
    const char* cpuMax;
    std::optional<double> quota;
  } v2[] = {
      {"max 100000\n", std::nullopt}, {"150000 100000\n", 1.5}, {"100000 100000", 1.0},
      {"50000 100000\n", 0.5},        {"0 100000\n", std::nullopt}, {"", std::nullopt},
      {"150000\n", std::nullopt},     {"abc 100000\n", std::nullopt},
  };
  for (const auto& c : v2) {
    SCOPED_TRACE(c.cpuMax);
    EXPECT_EQ(QuotaOfCpuMax(c.cpuMax), c.quota);
  }
  const struct {
    const char *quota, *period;
    std::optional<double> cpus;
  } v1[] = {
      {"-1\n", "100000\n", std::nullopt}, {"250000\n", "100000\n", 2.5}, {"100000", "50000", 2.0},
      {"100000\n", "0\n", std::nullopt},  {"x\n", "100000\n", std::nullopt},
  };
  for (const auto& c : v1) {
    SCOPED_TRACE(testing::Message() << c.quota << " over " << c.period);
    EXPECT_EQ(QuotaOfCfs(c.quota, c.period), c.cpus);
  }
}

constexpr const char* kMountsV2 =
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "30 25 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime - cgroup2 cgroup2 rw,nsdelegate\n";
constexpr const char* kMountsV1 =
    "30 25 0:26 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "31 25 0:27 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n";
// A container's view: the hierarchy's root is its own group, at a mount point with a blank.
constexpr const char* kMountsContainer =
    "31 25 0:27 /docker/abc /sys/fs/cgroup/my\\040cpu rw,relatime master:9 - cgroup cgroup rw,cpuacct,cpu\n";

TEST(CpuShare, TheFoldersOfTheGroupAndTheGroupsAboveIt) {
  const struct {
    const char* name;
    const char* cgroup;
    const char* mounts;
    std::vector<std::string> folders;
  } cases[] = {
      {"v2", "0::/user.slice/app.scope\n", kMountsV2,
       {"/sys/fs/cgroup/user.slice/app.scope", "/sys/fs/cgroup/user.slice", "/sys/fs/cgroup"}},
      {"v2 at the root", "0::/\n", kMountsV2, {"/sys/fs/cgroup"}},
      {"v1", "5:memory:/a\n4:cpu,cpuacct:/a/b\n", kMountsV1,
       {"/sys/fs/cgroup/cpu,cpuacct/a/b", "/sys/fs/cgroup/cpu,cpuacct/a", "/sys/fs/cgroup/cpu,cpuacct"}},
      {"v1 in a container", "4:cpu,cpuacct:/docker/abc\n", kMountsContainer, {"/sys/fs/cgroup/my cpu"}},
      {"a group outside the mount", "4:cpu,cpuacct:/other\n", kMountsContainer, {}},
      {"no cpu controller", "5:memory:/a\n", kMountsV1, {}},
      {"v2 not mounted", "0::/a\n", kMountsV1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> folders;
    for (const CgroupFolder& folder : CpuLimitFolders(c.cgroup, c.mounts)) folders.push_back(folder.Path);
    EXPECT_EQ(folders, c.folders);
  }
}

void WriteIn(const TempDir& dir, const std::string& path, const std::string& text) {
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ::mkdir(dir.PathOf(path.substr(0, slash)).c_str(), 0700);
  }
  dir.Write(path, text);
}

// A /proc and a hierarchy of groups made for the test: the least quota of the
// group and those above it counts, and a group without one does not.
TEST(CpuShare, TheLeastQuotaOnTheWayUpCounts) {
  const struct {
    const char* name;
    bool unified;
    std::vector<std::pair<std::string, std::string>> files;  // below the mount point
    std::optional<double> quota;
  } cases[] = {
      {"v2, the parent's", true, {{"a/b/cpu.max", "max 100000\n"}, {"a/cpu.max", "250000 100000\n"}}, 2.5},
      {"v2, the group's", true, {{"a/b/cpu.max", "50000 100000\n"}, {"a/cpu.max", "250000 100000\n"}}, 0.5},
      {"v2, none", true, {{"a/b/cpu.max", "max 100000\n"}}, std::nullopt},
      {"v1", false, {{"a/b/cpu.cfs_quota_us", "300000\n"}, {"a/b/cpu.cfs_period_us", "100000\n"}}, 3.0},
      {"v1, no limit", false, {{"a/b/cpu.cfs_quota_us", "-1\n"}, {"a/b/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string mount = dir.PathOf("cg");
    ::mkdir(mount.c_str(), 0700);
    WriteIn(dir, "proc/self/cgroup", c.unified ? "0::/a/b\n" : "4:cpu,cpuacct:/a/b\n");
    WriteIn(dir, "proc/self/mountinfo",
            "30 25 0:26 / " + mount + (c.unified ? " rw - cgroup2 cgroup2 rw\n" : " rw - cgroup cgroup rw,cpu,cpuacct\n"));
    for (const auto& [file, text] : c.files) WriteIn(dir, "cg/" + file, text);
    EXPECT_EQ(CgroupCpuQuota(dir.PathOf("proc")), c.quota);
  }
}

// Allowed two CPUs (taskset -c A,B), the process uses at most two.
TEST(CpuShare, TheAffinityMaskCounts) {
  cpu_set_t before, two;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "this process may use one CPU only";
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  EXPECT_EQ(CpusInAffinityMask(), 2);
  const int usable = UsableCpus();
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_GE(usable, 1);
  EXPECT_LE(usable, 2);
  EXPECT_EQ(CpusInAffinityMask(), CPU_COUNT(&before));
}

}  // namespace
}  // namespace quor
