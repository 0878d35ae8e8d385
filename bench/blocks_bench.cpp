// SPDX-License-Identifier: MIT
// Blocks over a 1 GiB file of random bytes in the page cache, through the
// program (its command loop on a scripted terminal, the block marked with
// Ctrl-K B, Ctrl-End, Ctrl-K K), against the tools a user would reach for, in
// the same run and in alternating order, best of the rounds:
// - the block's SHA-256, MD5 and CRC-32 alone, each walked as Ctrl-V's sum
//   walks the block, against `sha256sum`, `md5sum` and a plain loop of 256 KiB
//   pread()s and zlib's crc32() (goals: at most 1.2 x each); and Ctrl-K S, all
//   twelve sums in one walk, from the key to the window;
// - Ctrl-K F over the whole block with --no-journal, and with the journal
//   (its undo file of 1 GiB, so --journal-limit=2G), from the Y to the next
//   wait for a key, the write made durable, against
//   `dd if=/dev/zero of=F bs=1M count=1024 conv=notrunc` (goals: at most 1.5 x
//   and 3 x), and the same dd with conv=fsync, which makes its write durable too;
// - the memory: VmHWM's rise during Ctrl-K S and Ctrl-K F over blocks of 1 MiB
//   and of 1 GiB, and VmRSS before and after; and the real quor's resting
//   memory on the file, then its VmHWM and VmRSS after each over the whole file.
// The machine's load average comes first and last: others may be building.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <curses.h>
#include <term.h>

#include "bench_support.h"
#include "console/console.h"
#include "editor/quorlin.h"
#include "editor/startup.h"
#include "filewalk/range_sums.h"
#include "support/pty_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Best;
using bench::FirstWord;
using bench::ReadThrough;
using bench::Seconds;
using quor::Sum;

constexpr int64_t kSize = int64_t{1} << 30;
constexpr size_t kPiece = size_t{1} << 18;
constexpr int kSumRounds = 5;
constexpr int kFillRounds = 3;
constexpr uint8_t kCtrlK = 11, kEnter = 13, kCtrlEndScan = 117;

struct KeysRanOut {};

// Hands out the script's keys, noting the time of each wait for one: the wait
// after a key marks the end of the command it started. At the wait before key
// number `at` (0-based) it first runs `hook`.
class TimedTerminal : public quor::Terminal {
 public:
  explicit TimedTerminal(std::vector<quor::PcKey> keys) : keys_(keys.begin(), keys.end()) {}
  void Present(const quor::ScreenCells&, quor::RowMarks, int, int) override {}
  std::optional<quor::PcKey> WaitKey() override {
    if (hook_ && waits_.size() == hookAt_) hook_();
    waits_.push_back(Clock::now());
    if (keys_.empty()) throw KeysRanOut{};
    const quor::PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::optional<quor::PcKey> PollKey() override { return std::nullopt; }
  void Beep() override {}
  void Hook(size_t at, std::function<void()> hook) {
    hookAt_ = at;
    hook_ = std::move(hook);
  }
  double SecondsAfterKey(size_t key) const {
    return std::chrono::duration<double>(waits_.at(key + 1) - waits_.at(key)).count();
  }

 private:
  std::deque<quor::PcKey> keys_;
  std::vector<Clock::time_point> waits_;
  size_t hookAt_ = 0;
  std::function<void()> hook_;
};

// Keys from the file's first byte to the last of a block of `length` bytes.
struct Script {
  std::vector<quor::PcKey> keys;
  size_t Add(uint8_t code, uint8_t scan = 0) {
    keys.push_back(quor::PcKey{code, scan});
    return keys.size() - 1;
  }
  explicit Script(int64_t length) {
    Add(kCtrlK);
    Add('B');
    if (length == kSize) {
      Add(0, kCtrlEndScan);
    } else {
      Add(0, 64);  // F6, to the block's last byte
      char hex[24];
      std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(length - 1));
      for (const char* c = hex; *c != 0; ++c) Add(static_cast<uint8_t>(*c));
      Add(kEnter);
    }
    Add(kCtrlK);
    Add('K');
  }
  // Ctrl-K F with a pattern of one byte and Y; gives the index of the Y.
  size_t Fill(const char* pair) {
    Add(kCtrlK);
    Add('F');
    Add(static_cast<uint8_t>(pair[0]));
    Add(static_cast<uint8_t>(pair[1]));
    Add(kEnter);
    return Add('y');
  }
  // Ctrl-K S, then a key that closes the window; gives the index of the S.
  size_t Sums() {
    Add(kCtrlK);
    const size_t s = Add('S');
    Add(' ');
    return s;
  }
};

struct Options {
  bool Journal = false;
  std::function<void(quor::Quorlin&)> AtEnd;  // at the wait after the script's last key
};

// One run of the program through the script; the seconds after key `timed`.
double RunScript(const std::string& path, const Script& script, size_t timed, const Options& options = {}) {
  TimedTerminal term(script.keys);
  quor::Console con(term);
  quor::Quorlin run(con);
  run.Saves.Off = !options.Journal;
  run.Saves.UndoLimit = int64_t{2} << 30;
  if (options.AtEnd) term.Hook(script.keys.size(), [&] { options.AtEnd(run); });
  try {
    quor::RunQuorlin(run, path);
  } catch (const KeysRanOut&) {
  }
  return timed < script.keys.size() ? term.SecondsAfterKey(timed) : 0;
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command + " failed");
}

void PrintLoad(const char* when) {
  std::ifstream load("/proc/loadavg");
  std::string average;
  std::getline(load, average);
  std::printf("load average (1, 5, 15 min) %s: %s; %ld processors\n", when, average.c_str(),
              ::sysconf(_SC_NPROCESSORS_ONLN));
}

void Ratio(const char* name, const Best& mine, const char* against, const Best& other, double goal) {
  std::printf("%-34s %.3f s (%.0f MiB/s); %s %.3f s; ratio %.2f (goal: at most %.1f)\n", name, mine.Seconds,
              1024 / mine.Seconds, against, other.Seconds, mine.Seconds / other.Seconds, goal);
}

// The block's sums, each alone, walked as Ctrl-V's sum walks it, against the tools.
void SumRounds(const std::string& path) {
  const Script script(kSize);
  RunScript(path, script, script.keys.size(), {false, [&](quor::Quorlin& run) {
    const quor::ByteRange block = *run.Block.MarkedRange(run.Ed);
    const auto ours = [&](Sum sum) {
      const quor::RangeSums sums = quor::SumRange(run.Ed, block, {sum});
      if (sums.Walk.What != quor::RangeWalk::Kind::kDone) throw std::runtime_error("the walk did not end");
      return sums.Hex(sum);
    };
    const auto zlibLoop = [&] {
      uLong crc = 0;
      ReadThrough(path, kSize, kPiece,
                  [&crc](const uint8_t* bytes, size_t count) { crc = crc32_z(crc, bytes, count); });
      char text[16];
      std::snprintf(text, sizeof text, "%08lx", crc);
      return std::string(text);
    };
    struct Pair {
      const char* name;
      Sum sum;
      const char* against;
      std::function<std::string()> theirs;
    } pairs[] = {{"SHA-256 of the block", Sum::kSha256, "sha256sum", [&] { return FirstWord("sha256sum " + path); }},
                 {"MD5 of the block", Sum::kMd5, "md5sum", [&] { return FirstWord("md5sum " + path); }},
                 {"CRC-32 of the block", Sum::kCrc32, "zlib crc32() loop", zlibLoop}};
    for (const Pair& p : pairs) {
      Best mine, other;
      for (int round = 0; round < kSumRounds; ++round) {
        std::string a, b;
        if (round % 2 == 0) {
          mine.Take(Seconds([&] { a = ours(p.sum); }));
          other.Take(Seconds([&] { b = p.theirs(); }));
        } else {
          other.Take(Seconds([&] { b = p.theirs(); }));
          mine.Take(Seconds([&] { a = ours(p.sum); }));
        }
        if (a != b) throw std::runtime_error(std::string(p.name) + ": " + a + " against " + b);
      }
      Ratio(p.name, mine, p.against, other, 1.2);
    }
  }});
  Best window, tool;
  for (int round = 0; round < kSumRounds; ++round) {
    Script sums(kSize);
    const size_t s = sums.Sums();
    window.Take(RunScript(path, sums, s));
    tool.Take(Seconds([&] { FirstWord("sha256sum " + path); }));
  }
  std::printf("%-34s %.3f s (%.0f MiB/s); sha256sum %.3f s; ratio %.2f\n", "Ctrl-K S, all 12 sums, key to window",
              window.Seconds, 1024 / window.Seconds, tool.Seconds, window.Seconds / tool.Seconds);
}

// Ctrl-K F over the whole file, each fill changing every byte (00 over FF over
// 00 ...), against dd writing 1 GiB of zeros over the same file.
void FillRounds(const std::string& dir, const std::string& path) {
  const std::string state = dir + "/state";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  const std::string dd = "dd if=/dev/zero of=" + path + " bs=1M count=1024 conv=notrunc status=none";
  Best plain, journalled, ddPlain, ddSynced;
  const char* patterns[] = {"FF", "00"};
  int fills = 0;
  for (int round = 0; round < kFillRounds; ++round) {
    for (const bool journal : {false, true}) {
      // dd left zeros: the fill's FF changes every byte; and 00 next over that.
      Shell(dd);
      for (int k = 0; k < 2; ++k) {
        Script script(kSize);
        const size_t y = script.Fill(patterns[(fills++) % 2]);
        std::filesystem::remove_all(state);
        (journal ? journalled : plain).Take(RunScript(path, script, y, {journal, {}}));
      }
      if (fills % 2 != 0) throw std::runtime_error("the fills must end on 00");
    }
    ddPlain.Take(Seconds([&] { Shell(dd); }));
    ddSynced.Take(Seconds([&] { Shell(dd + " conv=fsync"); }));
  }
  std::filesystem::remove_all(state);
  Ratio("Ctrl-K F 1 GiB, --no-journal", plain, "dd", ddPlain, 1.5);
  Ratio("Ctrl-K F 1 GiB, journalled", journalled, "dd", ddPlain, 3.0);
  std::printf("%-34s dd conv=notrunc,fsync %.3f s: Ctrl-K F --no-journal %.2f x, journalled %.2f x\n",
              "for scale, a durable dd:", ddSynced.Seconds, plain.Seconds / ddSynced.Seconds,
              journalled.Seconds / ddSynced.Seconds);
}

// VmHWM brought down to what the process holds (clear_refs 5), then the
// command; its rise, and the resident figure after it.
void MemoryRounds(const std::string& dir, const std::string& path) {
  const std::string state = dir + "/state";
  for (const int64_t length : {int64_t{1} << 20, kSize}) {
    for (const char* command : {"Ctrl-K S", "Ctrl-K F --no-journal", "Ctrl-K F journalled"}) {
      long rise = 0, before = 0, after = 0;
      for (int round = 0; round < 2; ++round) {
        Script script(length);
        const bool fill = command[7] == 'F', journal = fill && command[11] == 'j';
        const size_t timed = fill ? script.Fill(round % 2 == 0 ? "5A" : "A5") : script.Sums();
        std::filesystem::remove_all(state);
        bench::ResetHighWaterMark();
        before = bench::StatusKb("VmRSS");
        RunScript(path, script, timed, {journal, {}});
        rise = std::max(rise, bench::StatusKb("VmHWM") - before);
        after = bench::StatusKb("VmRSS");
      }
      std::printf("%-22s over %4lld MiB: VmHWM rose by %6ld kB; VmRSS %ld kB before, %ld kB after\n", command,
                  static_cast<long long>(length >> 20), rise, before, after);
    }
  }
  std::filesystem::remove_all(state);
}

double StatusOf(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024;
  }
  return 0;
}

// The real quor on a terminal of its own: at rest, then after Ctrl-K S and a
// journalled Ctrl-K F over the whole 1 GiB file.
void ProgramMemory(const std::string& dir, const std::string& path) {
  int error = 0;
  if (setupterm("xterm", STDOUT_FILENO, &error) != OK) throw std::runtime_error("no terminfo entry for xterm");
  const char* f6 = tigetstr("kf6");
  if (f6 == nullptr || f6 == reinterpret_cast<char*>(-1)) throw std::runtime_error("xterm has no kf6");
  quor::test::PtyProcess::Options options;
  options.Argv = {QUOR_BINARY, "--journal-limit=2G", path};
  options.Env = {{"TERM", "xterm"}, {"LC_ALL", "C.UTF-8"}, {"XDG_STATE_HOME", dir + "/state"}};
  quor::test::PtyProcess run(options);
  const auto until = [&](const char* text) {
    if (!run.ReadUntil(text, 120000)) throw std::runtime_error(std::string("quor never showed ") + text);
  };
  const auto figures = [&](const char* when) {
    std::printf("quor %-34s VmHWM %.2f MB, VmRSS %.2f MB\n", when, StatusOf(run.Pid(), "VmHWM"),
                StatusOf(run.Pid(), "VmRSS"));
  };
  until("F1-Help");
  run.ReadUntilQuiet(300, 5000);
  figures("at rest on the 1 GiB file:");
  run.Type(std::string("\x0b" "b") + f6 + "FFFFF\r" "\x0b" "k" "\x0b" "s");
  until("Any key closes the window");
  figures("after Ctrl-K S over its first MiB:");
  run.Type(std::string(" ") + f6 + "3FFFFFFF\r" "\x0b" "k" "\x0b" "s");
  run.ReadUntil("Any key closes the window", 120000, run.Output().size());
  figures("after Ctrl-K S over all of it:");
  run.Type(" \x0b" "f" "77\r");
  until("? Y/N:");
  run.Type("y");
  until("00000000-3FFFFFFF with 77");
  figures("after a journalled Ctrl-K F of it:");
  std::filesystem::remove_all(dir + "/state");
}

void Run(const std::string& dir, const std::string& only) {
  PrintLoad("at the start");
  const std::string path = dir + "/random.bin";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + path);
  uint64_t seed = 0x5EEDull;
  bench::WriteRandom(fd, 0, kSize, seed);
  ::fsync(fd);
  ::close(fd);
  ReadThrough(path, kSize, kPiece, [](const uint8_t*, size_t) {});  // into the page cache
  if (only.empty() || only == "sums") SumRounds(path);
  if (only.empty() || only == "fill") FillRounds(dir, path);
  if (only.empty() || only == "memory") {
    MemoryRounds(dir, path);
    ProgramMemory(dir, path);
  }
  PrintLoad("at the end");
}

}  // namespace

// quor_blocks_bench [sums | fill | memory]: one part alone, or all of them.
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string only = argc > 1 ? argv[1] : "";
  return bench::InTemporaryFolder([&](const std::string& dir) { Run(dir, only); });
}
