// SPDX-License-Identifier: MIT
// Ctrl-N and Ctrl-R through the whole program (start-up, command loop, the walk)
// on a scripted terminal, against the floor of reading both files (see floor.h)
// and `cmp FILE OTHER`, in the same run:
// - dense: 1 GiB files of random bytes in the page cache: Ctrl-N from offset 0
//   to a pair that differs 1,000 bytes before the end, Ctrl-R from the last
//   byte back to a pair that differs at byte 1,000;
// - jumps: a 64 MiB pair that differs in one byte of every 4 KiB: the time of
//   each of 2,000 Ctrl-N and as many Ctrl-R;
// - sparse: two 20 GiB sparse images with three data extents of 1 MiB each (at
//   1 GiB, 10 GiB and 3 MiB before the end) that differ in one byte of the last:
//   Ctrl-N from offset 0, and cmp once for scale;
// - memory: the rise of VmHWM during Ctrl-N through the 1 GiB pair, against a
//   search (F7 with no match) through the same file.
// Rounds alternate between what is timed, so that all meet the same load.
//
//   quor_compare_bench [--rounds N] [--only dense|jumps|sparse|memory]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "floor.h"
#include "timed_session.h"

namespace {

using bench::Figures;
using bench::Script;

constexpr int64_t kDenseSize = int64_t{1} << 30;
constexpr int64_t kJumpsSize = int64_t{64} << 20;
constexpr int64_t kSparseSize = int64_t{20} << 30;
constexpr int64_t kExtent = int64_t{1} << 20;
constexpr int64_t kEvery = 4096;
constexpr int kJumps = 2000;
constexpr const char* kCmp = "cmp FILE OTHER";

bench::Options g_options{"", 11};

// The same random bytes in each extent, holes elsewhere, the same seed for
// every file made so.
void WriteRandomFile(const std::string& path, int64_t size, const std::vector<std::pair<int64_t, int64_t>>& extents) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::ftruncate(fd, size) != 0) throw std::runtime_error("cannot make " + path);
  uint64_t seed = 0xC0FFEEull;
  for (const auto& [from, length] : extents) bench::WriteRandom(fd, from, length, seed);
  ::close(fd);
}

// A copy of `file` as `other`, its bytes at `differs` changed.
void WriteChangedCopy(const std::string& file, const std::string& other, const std::vector<int64_t>& differs) {
  std::filesystem::copy_file(file, other, std::filesystem::copy_options::overwrite_existing);
  const int fd = ::open(other.c_str(), O_RDWR);
  if (fd < 0) throw std::runtime_error("cannot open " + other);
  for (const int64_t at : differs) {
    char byte = 0;
    if (::pread(fd, &byte, 1, at) != 1) throw std::runtime_error("read");
    byte = static_cast<char>(byte ^ 0x5A);
    bench::WriteAll(fd, &byte, 1, at);
  }
  ::close(fd);
}

double TimeFloor(bench::Floor& floor, const std::string& file, const std::string& other) {
  const int a = ::open(file.c_str(), O_RDONLY), b = ::open(other.c_str(), O_RDONLY);
  if (a < 0 || b < 0) throw std::runtime_error("cannot open the pair");
  const double seconds = floor.Read(a, static_cast<int64_t>(std::filesystem::file_size(file)), b);
  ::close(a);
  ::close(b);
  return seconds;
}

std::string FloorName(const bench::Floor& floor) {
  return "floor: both files, " + std::to_string(floor.Threads()) + " threads, 256 KiB pieces";
}

struct Pairs {
  std::string file, nearEnd, nearStart;
};

void DenseRounds(const Pairs& p) {
  Script forward;
  const size_t ctrlN = forward.Add(bench::kCtrlN);
  Script back;
  back.Extended(bench::kCtrlEnd);
  const size_t ctrlR = back.Add(bench::kCtrlR);
  bench::Floor floor(bench::WalkThreads());
  Figures fig;
  for (int round = 1; round <= g_options.Rounds; ++round) {
    fig.Take(FloorName(floor), TimeFloor(floor, p.file, p.nearEnd));
    fig.Take(kCmp, bench::TimeCmp(p.file, p.nearEnd));
    const auto n = bench::RunScript(p.file, forward, {ctrlN}, p.nearEnd);
    bench::Expect(n[0], kDenseSize - 1000, "Ctrl-N");
    fig.Take("Ctrl-N from offset 0 to the difference 1,000 B before the end", n[0].seconds);
    const auto r = bench::RunScript(p.file, back, {ctrlR}, p.nearStart);
    bench::Expect(r[0], 1000, "Ctrl-R");
    fig.Take("Ctrl-R from the last byte to the difference at byte 1,000", r[0].seconds);
  }
  bench::PrintMachine();
  fig.Print("two 1 GiB files of random bytes in the page cache");
  std::printf("ratios\n");
  for (const char* what : {"Ctrl-N from offset 0 to the difference 1,000 B before the end",
                           "Ctrl-R from the last byte to the difference at byte 1,000"}) {
    fig.Ratio(what, FloorName(floor));
    fig.Ratio(what, kCmp);
  }
}

// The time of each jump through a pair that differs every 4 KiB.
void JumpRounds(const std::string& dir) {
  const std::string file = dir + "/jumps-a.bin", other = dir + "/jumps-b.bin";
  WriteRandomFile(file, kJumpsSize, {{0, kJumpsSize}});
  std::vector<int64_t> differs;
  for (int64_t at = kEvery / 2; at < kJumpsSize; at += kEvery) differs.push_back(at);
  WriteChangedCopy(file, other, differs);
  bench::TimeCmp(file, other);  // both in the page cache
  Script script;
  std::vector<size_t> next, previous;
  for (int k = 0; k < kJumps; ++k) next.push_back(script.Add(bench::kCtrlN));
  for (int k = 0; k < kJumps; ++k) previous.push_back(script.Add(bench::kCtrlR));
  std::vector<size_t> timed = next;
  timed.insert(timed.end(), previous.begin(), previous.end());
  const auto t = bench::RunScript(file, script, timed, other);
  Figures fig;
  for (int k = 0; k < kJumps; ++k) {
    bench::Expect(t[static_cast<size_t>(k)], differs[static_cast<size_t>(k)], "Ctrl-N");
    fig.Take("Ctrl-N, each jump", t[static_cast<size_t>(k)].seconds);
  }
  for (int k = 0; k < kJumps; ++k) {
    const size_t at = static_cast<size_t>(kJumps + k);
    bench::Expect(t[at], differs[static_cast<size_t>(kJumps - 2 - k < 0 ? 0 : kJumps - 2 - k)], "Ctrl-R");
    fig.Take("Ctrl-R, each jump", t[at].seconds);
  }
  fig.Print("64 MiB pair differing in one byte of every 4 KiB, " + std::to_string(kJumps) + " jumps each way");
  std::filesystem::remove(file);
  std::filesystem::remove(other);
}

// VmHWM brought down to what is resident, then one walk through the whole file.
void MemoryRounds(const Pairs& p) {
  Script walk;
  const size_t ctrlN = walk.Add(bench::kCtrlN);
  Script search;
  const size_t f7 = search.Search("#q~Z!x@w");
  long walkRise = 0, searchRise = 0;
  for (int round = 1; round <= 5; ++round) {
    bench::ResetHighWaterMark();
    long resting = bench::StatusKb("VmRSS");
    bench::Expect(bench::RunScript(p.file, walk, {ctrlN}, p.nearEnd)[0], kDenseSize - 1000, "Ctrl-N");
    const long walked = bench::StatusKb("VmHWM") - resting;
    bench::ResetHighWaterMark();
    resting = bench::StatusKb("VmRSS");
    bench::Expect(bench::RunScript(p.file, search, {f7}, p.nearEnd)[0], kDenseSize - 1, "F7 with no match");
    const long searched = bench::StatusKb("VmHWM") - resting;
    std::printf("round %d: VmHWM rose by %ld kB during Ctrl-N, by %ld kB during F7 through the same file\n", round,
                walked, searched);
    walkRise = std::max(walkRise, walked);
    searchRise = std::max(searchRise, searched);
  }
  std::printf("memory: VmHWM rose by at most %ld kB during Ctrl-N, %ld kB during a search (goal: 1 MB)\n", walkRise,
              searchRise);
}

void SparseRounds(const std::string& dir) {
  const std::string file = dir + "/sparse-a.img", other = dir + "/sparse-b.img";
  const std::vector<std::pair<int64_t, int64_t>> extents = {
      {int64_t{1} << 30, kExtent}, {int64_t{10} << 30, kExtent}, {kSparseSize - 3 * kExtent, kExtent}};
  const int64_t differs = extents[2].first + kExtent / 2 + 3;
  std::printf("writing two 20 GiB sparse images with three extents of 1 MiB, different at %lld\n",
              static_cast<long long>(differs));
  WriteRandomFile(file, kSparseSize, extents);
  WriteRandomFile(other, kSparseSize, extents);
  const int fd = ::open(other.c_str(), O_RDWR);
  char byte = 0x5A;
  bench::WriteAll(fd, &byte, 1, differs);
  ::close(fd);
  Script script;
  const size_t ctrlN = script.Add(bench::kCtrlN);
  Figures fig;
  for (int round = 1; round <= g_options.Rounds; ++round) {
    const auto t = bench::RunScript(file, script, {ctrlN}, other);
    bench::Expect(t[0], differs, "Ctrl-N on the sparse images");
    fig.Take("Ctrl-N from offset 0 to the difference in the last extent", t[0].seconds);
  }
  fig.Take("cmp (once)", bench::TimeCmp(file, other));
  fig.Print("two 20 GiB sparse images, three extents of 1 MiB");
  std::filesystem::remove(file);
  std::filesystem::remove(other);
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) g_options.Take(argc, argv, k);
  const auto wanted = [](const char* section) { return g_options.Wants(section); };
  bench::PrintMachine();
  return bench::InTemporaryFolder([&](const std::string& dir) {
    if (wanted("dense") || wanted("memory")) {
      const Pairs p{dir + "/dense-a.bin", dir + "/dense-b.bin", dir + "/dense-c.bin"};
      std::printf("writing three 1 GiB files of random bytes\n");
      WriteRandomFile(p.file, kDenseSize, {{0, kDenseSize}});
      WriteChangedCopy(p.file, p.nearEnd, {kDenseSize - 1000});
      WriteChangedCopy(p.file, p.nearStart, {1000});
      bench::TimeCmp(p.file, p.nearEnd);  // all three in the page cache before the first round
      bench::TimeCmp(p.file, p.nearStart);
      bench::TimeCat(p.nearStart);
      if (wanted("dense")) DenseRounds(p);
      if (wanted("memory")) MemoryRounds(p);
      for (const std::string& path : {p.file, p.nearEnd, p.nearStart}) std::filesystem::remove(path);
    }
    if (wanted("jumps")) JumpRounds(dir);
    if (wanted("sparse")) SparseRounds(dir);
  });
}
