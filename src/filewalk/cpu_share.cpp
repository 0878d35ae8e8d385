// SPDX-License-Identifier: MIT
#include "filewalk/cpu_share.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace quor {
namespace {

// Files of /proc and /sys through plain reads: the stream library would start
// its locale machinery for a few bytes.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

std::vector<std::string_view> Split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t to = text.find(by, from);
    parts.push_back(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    if (to == std::string_view::npos) return parts;
    from = to + 1;
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::optional<long long> Number(std::string_view text) {
  text = Trimmed(text);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// mountinfo writes a blank, tab, newline or backslash in a path as \ and three octal digits.
std::string Unescaped(std::string_view text) {
  std::string plain;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 3 < text.size()) {
      const std::string_view digits = text.substr(k + 1, 3);
      if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        plain += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        k += 3;
        continue;
      }
    }
    plain += text[k];
  }
  return plain;
}

bool HasCpuController(std::string_view list) {
  for (const std::string_view name : Split(list, ',')) {
    if (name == "cpu") return true;
  }
  return false;
}

struct Mount {
  std::string Root, Point;
};

// The mount of the v2 hierarchy (unified) or of v1's cpu controller.
std::optional<Mount> MountOf(std::string_view mountinfoText, bool unified) {
  for (const std::string_view line : Split(mountinfoText, '\n')) {
    const std::vector<std::string_view> fields = Split(line, ' ');
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    const std::string_view type = dash[1], options = dash[3];
    if (unified ? type == "cgroup2" : type == "cgroup" && HasCpuController(options)) {
      return Mount{Unescaped(fields[3]), Unescaped(fields[4])};
    }
  }
  return std::nullopt;
}

}  // namespace

int CpusInAffinityMask() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  return std::max(CPU_COUNT(&mask), 1);
}

std::optional<double> QuotaOfCpuMax(std::string_view text) {
  const std::vector<std::string_view> parts = Split(Trimmed(text), ' ');
  if (parts.size() != 2 || parts[0] == "max") return std::nullopt;
  const auto quota = Number(parts[0]), period = Number(parts[1]);
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::optional<double> QuotaOfCfs(std::string_view quotaUs, std::string_view periodUs) {
  const auto quota = Number(quotaUs), period = Number(periodUs);
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::vector<CgroupFolder> CpuLimitFolders(std::string_view cgroupText, std::string_view mountinfoText) {
  std::vector<CgroupFolder> folders;
  for (const std::string_view line : Split(cgroupText, '\n')) {
    // hierarchy:controllers:path, the path relative to the hierarchy's root
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const bool unified = line.substr(0, first) == "0" && controllers.empty();
    if (!unified && !HasCpuController(controllers)) continue;
    const std::optional<Mount> mount = MountOf(mountinfoText, unified);
    if (!mount) continue;
    std::string path(line.substr(second + 1));
    // A group outside what the mount shows (another namespace's) has no files here.
    const std::string root = mount->Root == "/" ? "" : mount->Root;
    if (path.compare(0, root.size(), root) != 0) continue;
    std::string below = path.substr(root.size());
    if (below == "/") below.clear();
    // The group, then each group above it up to the mount.
    for (;;) {
      folders.push_back(CgroupFolder{mount->Point + below, unified});
      const size_t slash = below.rfind('/');
      if (below.empty() || slash == std::string::npos) break;
      below.resize(slash);
    }
  }
  return folders;
}

std::optional<double> CgroupCpuQuota(const std::string& procRoot) {
  const auto cgroup = ReadSmallFile(procRoot + "/self/cgroup");
  const auto mountinfo = ReadSmallFile(procRoot + "/self/mountinfo");
  if (!cgroup || !mountinfo) return std::nullopt;
  std::optional<double> least;
  for (const CgroupFolder& folder : CpuLimitFolders(*cgroup, *mountinfo)) {
    std::optional<double> quota;
    if (folder.Unified) {
      if (const auto text = ReadSmallFile(folder.Path + "/cpu.max")) quota = QuotaOfCpuMax(*text);
    } else {
      const auto quotaUs = ReadSmallFile(folder.Path + "/cpu.cfs_quota_us");
      const auto periodUs = ReadSmallFile(folder.Path + "/cpu.cfs_period_us");
      if (quotaUs && periodUs) quota = QuotaOfCfs(*quotaUs, *periodUs);
    }
    if (quota && (!least || *quota < *least)) least = quota;
  }
  return least;
}

int UsableCpus() {
  // The quota hardly changes while the editor runs; the mask may (taskset -p).
  static const std::optional<double> quota = CgroupCpuQuota();
  const int cpus = CpusInAffinityMask();
  if (!quota) return cpus;
  // Rounded up: two threads share one and a half CPUs' time better than one takes it.
  const auto whole = static_cast<int>(*quota);
  return std::clamp(whole < *quota ? whole + 1 : whole, 1, cpus);
}

}  // namespace quor
