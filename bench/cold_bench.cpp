// SPDX-License-Identifier: MIT
// The walks with nothing in the page cache: before each timed run the pages of
// the files it reads are dropped (posix_fadvise DONTNEED after a sync), so that
// every byte comes from the disk. Beside each figure stand the floor (see
// floor.h) and `cat` or `cmp` of the same files, each after its own drop:
// - file: a 1 GiB file of random bytes: F7 to a marker 1,000 bytes before its
//   end, Shift-F8 from its end back to offset 0; Ctrl-N against a copy that
//   differs 500 bytes before the end, and Ctrl-R from the end back past it;
// - device: the same file as a loop device (root only): F7 through the device
//   against `cat` of the device.
//
//   quor_cold_bench [--rounds N] [--only file|device] [--size MiB]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "floor.h"
#include "support/loop_device.h"
#include "timed_session.h"

namespace {

using bench::Figures;
using bench::Script;

constexpr const char* kMarker = "Qx7#Lm2!";
constexpr const char* kAbsent = "zZ%9&pQ~";
constexpr int64_t kFromEnd = 1000;

bench::Options g_options{"", 5};
int64_t g_size = int64_t{1} << 30;

// The file, and when `copy` is not empty a copy that differs 500 bytes before the end.
void WriteMarked(const std::string& path, const std::string& copy) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  uint64_t seed = 0xC01Dull;
  bench::WriteRandom(fd, 0, g_size, seed);
  bench::WriteAll(fd, kMarker, 8, g_size - kFromEnd);
  ::close(fd);
  if (copy.empty()) return;
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  const int other = ::open(copy.c_str(), O_RDWR);
  const char byte = '~';
  bench::WriteAll(other, &byte, 1, g_size - 500);
  ::close(other);
}

double Cold(const std::vector<std::string>& paths, const std::function<double()>& run) {
  for (const std::string& path : paths) bench::DropCache(path.c_str());
  return run();
}

double FloorOf(bench::Floor& floor, const std::string& path, const std::string& other = "") {
  const int a = ::open(path.c_str(), O_RDONLY);
  const int b = other.empty() ? -1 : ::open(other.c_str(), O_RDONLY);
  if (a < 0 || (!other.empty() && b < 0)) throw std::runtime_error("cannot open " + path);
  const double seconds = floor.Read(a, g_size, b);
  ::close(a);
  if (b >= 0) ::close(b);
  return seconds;
}

void FileRounds(const std::string& file, const std::string& copy) {
  Script search;
  const size_t f7 = search.Search(kMarker);
  // From the last byte, F7 only sets the text (it is nowhere after); Shift-F8
  // then searches back through the whole file for a text it does not hold.
  Script back;
  back.Extended(bench::kCtrlEnd);
  back.Search(kAbsent);
  const size_t shiftF8 = back.Extended(bench::kShiftF8);
  Script compare;
  const size_t ctrlN = compare.Add(bench::kCtrlN);
  Script compareBack;
  compareBack.Extended(bench::kCtrlEnd);
  compareBack.Add(bench::kCtrlR);
  const size_t ctrlR = compareBack.Add(bench::kCtrlR);
  bench::Floor floor(bench::WalkThreads());
  const std::string floorOne = "floor: " + std::to_string(floor.Threads()) + " threads, one file";
  const std::string floorTwo = "floor: " + std::to_string(floor.Threads()) + " threads, both files";
  Figures fig;
  for (int round = 1; round <= g_options.Rounds; ++round) {
    fig.Take(floorOne, Cold({file}, [&] { return FloorOf(floor, file); }));
    fig.Take("cat FILE > /dev/null", Cold({file}, [&] { return bench::TimeCat(file); }));
    fig.Take("F7 from offset 0 to the marker", Cold({file}, [&] {
               const auto t = bench::RunScript(file, search, {f7});
               bench::Expect(t[0], g_size - kFromEnd, "F7");
               return t[0].seconds;
             }));
    fig.Take("Shift-F8 from the last byte to offset 0, no match", Cold({file}, [&] {
               const auto t = bench::RunScript(file, back, {shiftF8});
               bench::Expect(t[0], 0, "Shift-F8");
               return t[0].seconds;
             }));
    fig.Take(floorTwo, Cold({file, copy}, [&] { return FloorOf(floor, file, copy); }));
    fig.Take("cmp FILE OTHER", Cold({file, copy}, [&] { return bench::TimeCmp(file, copy); }));
    fig.Take("Ctrl-N from offset 0 to the difference", Cold({file, copy}, [&] {
               const auto t = bench::RunScript(file, compare, {ctrlN}, copy);
               bench::Expect(t[0], g_size - 500, "Ctrl-N");
               return t[0].seconds;
             }));
    fig.Take("Ctrl-R twice from the last byte: to the difference, then to none", Cold({file, copy}, [&] {
               const auto t = bench::RunScript(file, compareBack, {ctrlR}, copy);
               bench::Expect(t[0], g_size - 500, "Ctrl-R");
               return t[0].seconds;
             }));
  }
  bench::PrintMachine();
  fig.Print(std::to_string(g_size >> 20) + " MiB, not in the page cache");
  std::printf("ratios\n");
  fig.Ratio("F7 from offset 0 to the marker", floorOne);
  fig.Ratio("F7 from offset 0 to the marker", "cat FILE > /dev/null");
  fig.Ratio("Ctrl-N from offset 0 to the difference", floorTwo);
  fig.Ratio("Ctrl-N from offset 0 to the difference", "cmp FILE OTHER");
  fig.Ratio("Shift-F8 from the last byte to offset 0, no match", floorOne);
  fig.Ratio("Ctrl-R twice from the last byte: to the difference, then to none", floorTwo);
}

void DeviceRounds(const std::string& file) {
  quor::test::LoopDevice loop(file);
  if (loop.Device().empty()) {
    std::printf("\ndevice: skipped, %s\n", loop.Reason().c_str());
    return;
  }
  const std::string device = loop.Device();
  Script search;
  const size_t f7 = search.Search(kMarker);
  bench::Floor floor(bench::WalkThreads());
  const std::string floorName = "floor: " + std::to_string(floor.Threads()) + " threads";
  Figures fig;
  for (int round = 1; round <= g_options.Rounds; ++round) {
    fig.Take("cat DEVICE > /dev/null", Cold({device, file}, [&] { return bench::TimeCat(device); }));
    fig.Take(floorName, Cold({device, file}, [&] { return FloorOf(floor, device); }));
    fig.Take("F7 from offset 0 to the marker", Cold({device, file}, [&] {
               const auto t = bench::RunScript(device, search, {f7});
               bench::Expect(t[0], g_size - kFromEnd, "F7 on the device");
               return t[0].seconds;
             }));
  }
  bench::PrintMachine();
  fig.Print(std::to_string(g_size >> 20) + " MiB loop device " + device + ", not in the page cache");
  std::printf("ratios\n");
  fig.Ratio("F7 from offset 0 to the marker", "cat DEVICE > /dev/null");
  fig.Ratio("F7 from offset 0 to the marker", floorName);
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (g_options.Take(argc, argv, k)) continue;
    if (std::string(argv[k]) == "--size" && k + 1 < argc) g_size = std::max<int64_t>(16, std::atoll(argv[++k])) << 20;
  }
  const auto wanted = [](const char* section) { return g_options.Wants(section); };
  bench::PrintMachine();
  // Under /var/tmp: a temporary folder in memory would have no disk to read from.
  ::setenv("TMPDIR", "/var/tmp", 0);
  return bench::InTemporaryFolder([&](const std::string& dir) {
    const std::string file = dir + "/cold-a.bin", copy = dir + "/cold-b.bin";
    std::printf("writing two files of %lld MiB\n", static_cast<long long>(g_size >> 20));
    WriteMarked(file, wanted("file") ? copy : "");
    if (wanted("file")) FileRounds(file, copy);
    if (wanted("device")) DeviceRounds(file);
  });
}
