// SPDX-License-Identifier: MIT
#pragma once
// How many CPUs the process may really use: those of its affinity mask (taskset,
// a container's cpuset), fewer where its control group allows less CPU time
// (cpu.max in cgroup v2, cpu.cfs_quota_us over cpu.cfs_period_us in v1). A
// quota of 1.5 CPUs counts as two: two threads then share what one could not use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// At least 1.
int UsableCpus();

// The parts, apart for tests.
int CpusInAffinityMask();
// The least quota of the group and of every group above it that this process can
// see, in CPUs; nothing where none is set. procRoot is "/proc" but in tests.
std::optional<double> CgroupCpuQuota(const std::string& procRoot = "/proc");
// A cgroup v2 cpu.max ("max 100000", "150000 100000").
std::optional<double> QuotaOfCpuMax(std::string_view text);
// cgroup v1: cpu.cfs_quota_us (-1 for none) and cpu.cfs_period_us.
std::optional<double> QuotaOfCfs(std::string_view quotaUs, std::string_view periodUs);
// The folders that hold the process's CPU limits, its own group's first: from
// /proc/self/cgroup and /proc/self/mountinfo, as their texts.
struct CgroupFolder {
  std::string Path;
  bool Unified;  // v2: cpu.max; v1: cpu.cfs_quota_us and cpu.cfs_period_us
};
std::vector<CgroupFolder> CpuLimitFolders(std::string_view cgroupText, std::string_view mountinfoText);

}  // namespace quor
