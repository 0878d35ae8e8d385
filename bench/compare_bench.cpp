// SPDX-License-Identifier: MIT
// Ctrl-N through the whole program (start-up, command loop, the walk) on a
// scripted terminal, against `cmp FILE OTHER` on the same files, in the same run:
// - two 1 GiB files of random bytes in the page cache that differ in one byte
//   1,000 bytes before the end: Ctrl-N from offset 0, and cmp;
// - two 20 GiB sparse images with three data extents of 1 MiB each (at 1 GiB,
//   10 GiB and 3 MiB before the end) that differ in one byte of the last:
//   Ctrl-N from offset 0, and cmp once for scale;
// - the rise of VmHWM during Ctrl-N through the 1 GiB pair, against a search
//   (F7 with no match) through the same file.
// Rounds alternate between what is compared, so that both meet the same load.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "core/editor.h"
#include "editor/startup.h"
#include "features/compare/other_file.h"
#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kDenseSize = int64_t{1} << 30;
constexpr int64_t kSparseSize = int64_t{20} << 30;
constexpr int64_t kExtent = int64_t{1} << 20;
constexpr uint8_t kCtrlN = 14, kF7 = 65, kEnter = 13;

struct KeysRanOut {};

// Hands out the keys and notes when each wait for a key begins: the wait after
// the last key marks the end of the command it started.
class TimedTerminal : public quor::Terminal {
 public:
  explicit TimedTerminal(std::vector<quor::PcKey> keys) : keys_(std::move(keys)) {}
  void Present(const quor::ScreenCells&, quor::RowMarks, int, int) override {}
  std::optional<quor::PcKey> WaitKey() override {
    waits_.push_back(Clock::now());
    if (waits_.size() > keys_.size()) throw KeysRanOut{};
    return keys_[waits_.size() - 1];
  }
  std::optional<quor::PcKey> PollKey() override { return std::nullopt; }
  void Beep() override {}
  // From taking the last key to the wait after it.
  double Seconds() const {
    return std::chrono::duration<double>(waits_.at(keys_.size()) - waits_.at(keys_.size() - 1)).count();
  }

 private:
  std::vector<quor::PcKey> keys_;
  std::vector<Clock::time_point> waits_;
};

// One run of `quor -c other file` that types the keys on the first page; the
// seconds the last one took and the offset it ended on.
std::pair<double, int64_t> Run(const std::string& file, const std::string& other, std::vector<quor::PcKey> keys) {
  TimedTerminal term(std::move(keys));
  quor::Console con(term);
  quor::Quorlin run(con);
  quor::Editor& ed = run.Ed;
  quor::PageFile opened;
  int64_t size = 0;
  if (const quor::Refusal complaint = quor::OpenOtherFile(other, file, opened, size)) {
    throw std::runtime_error(*complaint);
  }
  run.Compare.Start(std::move(opened), other, size);
  try {
    quor::RunQuorlin(run, file);
  } catch (const KeysRanOut&) {
  }
  return {term.Seconds(), ed.State.CurrentPage * quor::PAGE_SIZE + ed.State.CursorOffset};
}

std::pair<double, int64_t> CtrlN(const std::string& file, const std::string& other) {
  return Run(file, other, {quor::PcKey{kCtrlN, 0}});
}

// F7 for a text the file does not hold: a search through the whole file.
std::pair<double, int64_t> SearchThrough(const std::string& file, const std::string& other) {
  std::vector<quor::PcKey> keys = {quor::PcKey{0, kF7}};
  for (const char ch : std::string("#q~Z!x@w")) keys.push_back(quor::PcKey{static_cast<uint8_t>(ch), 0});
  keys.push_back(quor::PcKey{kEnter, 0});
  return Run(file, other, keys);
}

// The wall time of `cmp file other`, which must find them different.
double Cmp(const std::string& file, const std::string& other) {
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execlp("cmp", "cmp", file.c_str(), other.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) throw std::runtime_error("cannot run cmp");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) throw std::runtime_error("cmp did not find the difference");
  return seconds;
}

// Both files get the same random bytes in each extent, holes elsewhere; then
// the other file's byte at `differs` is changed.
void WritePair(const std::string& file, const std::string& other, int64_t size,
               const std::vector<std::pair<int64_t, int64_t>>& extents, int64_t differs) {
  for (const std::string& path : {file, other}) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, size) != 0) throw std::runtime_error("cannot make " + path);
    uint64_t seed = 0xC0FFEEull;
    for (const auto& [from, length] : extents) bench::WriteRandom(fd, from, length, seed);
    if (path == other) {
      char byte = 0;
      if (::pread(fd, &byte, 1, differs) != 1) throw std::runtime_error("read");
      byte = static_cast<char>(byte ^ 0x5A);
      bench::WriteAll(fd, &byte, 1, differs);
    }
    ::close(fd);
  }
}

struct Figures {
  std::vector<double> seconds;
  void Take(double s) { seconds.push_back(s); }
  double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

void Expect(int64_t offset, int64_t wanted, const char* what) {
  if (offset != wanted) {
    throw std::runtime_error(std::string(what) + " ended on " + std::to_string(offset) + ", not on " +
                             std::to_string(wanted));
  }
}

void DensePair(const std::string& dir) {
  const std::string file = dir + "/dense-a.bin", other = dir + "/dense-b.bin";
  const int64_t differs = kDenseSize - 1000;
  std::printf("writing two 1 GiB files of random bytes that differ at %lld\n", static_cast<long long>(differs));
  WritePair(file, other, kDenseSize, {{0, kDenseSize}}, differs);
  Cmp(file, other);  // both in the page cache before the first round
  constexpr int kRounds = 9;
  Figures walk, cmp;
  for (int round = 1; round <= kRounds; ++round) {
    const auto [seconds, offset] = CtrlN(file, other);
    Expect(offset, differs, "Ctrl-N");
    const double cmpSeconds = Cmp(file, other);
    std::printf("round %d: Ctrl-N %.3f s (%.0f MiB/s of each file), cmp %.3f s, ratio %.2f\n", round, seconds,
                1024 / seconds, cmpSeconds, seconds / cmpSeconds);
    walk.Take(seconds);
    cmp.Take(cmpSeconds);
  }
  std::printf("1 GiB, %d rounds: Ctrl-N min %.3f s, median %.3f s; cmp min %.3f s, median %.3f s; "
              "ratio of the minima %.2f, of the medians %.2f (goal: at most 2.0)\n",
              kRounds, walk.Min(), walk.Median(), cmp.Min(), cmp.Median(), walk.Min() / cmp.Min(),
              walk.Median() / cmp.Median());
  // VmHWM brought down to what is resident, then one walk through the whole file.
  long walkRise = 0, searchRise = 0;
  for (int round = 1; round <= 5; ++round) {
    bench::ResetHighWaterMark();
    long resting = bench::StatusKb("VmRSS");
    Expect(CtrlN(file, other).second, differs, "Ctrl-N");
    const long walked = bench::StatusKb("VmHWM") - resting;
    bench::ResetHighWaterMark();
    resting = bench::StatusKb("VmRSS");
    Expect(SearchThrough(file, other).second, kDenseSize - 1, "F7 with no match");
    const long searched = bench::StatusKb("VmHWM") - resting;
    std::printf("round %d: VmHWM rose by %ld kB during Ctrl-N, by %ld kB during F7 through the same file\n", round,
                walked, searched);
    walkRise = std::max(walkRise, walked);
    searchRise = std::max(searchRise, searched);
  }
  std::printf("memory: VmHWM rose by at most %ld kB during Ctrl-N, %ld kB during a search (goal: no more)\n",
              walkRise, searchRise);
  std::filesystem::remove(file);
  std::filesystem::remove(other);
}

void SparsePair(const std::string& dir) {
  const std::string file = dir + "/sparse-a.img", other = dir + "/sparse-b.img";
  const std::vector<std::pair<int64_t, int64_t>> extents = {
      {int64_t{1} << 30, kExtent}, {int64_t{10} << 30, kExtent}, {kSparseSize - 3 * kExtent, kExtent}};
  const int64_t differs = extents[2].first + kExtent / 2 + 3;
  std::printf("writing two 20 GiB sparse images with three extents of 1 MiB, different at %lld\n",
              static_cast<long long>(differs));
  WritePair(file, other, kSparseSize, extents, differs);
  constexpr int kRounds = 5;
  Figures walk;
  for (int round = 1; round <= kRounds; ++round) {
    const auto [seconds, offset] = CtrlN(file, other);
    Expect(offset, differs, "Ctrl-N on the sparse images");
    std::printf("round %d: sparse Ctrl-N %.6f s\n", round, seconds);
    walk.Take(seconds);
  }
  const double cmpSeconds = Cmp(file, other);
  std::printf("20 GiB sparse, %d rounds: Ctrl-N min %.6f s, median %.6f s; cmp once %.3f s\n", kRounds, walk.Min(),
              walk.Median(), cmpSeconds);
  std::filesystem::remove(file);
  std::filesystem::remove(other);
}

}  // namespace

int main() {
  return bench::InTemporaryFolder([](const std::string& dir) {
    DensePair(dir);
    SparsePair(dir);
  });
}
