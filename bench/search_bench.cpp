// The search against a plain memmem over the same file: a 1 GiB file of random
// bytes with one 8-byte marker in its last kilobyte. F7 runs through the whole
// program (start-up, command loop, prompt, search) on a scripted terminal.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/editor.h"
#include "editor/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kFileSize = int64_t{1} << 30;
constexpr size_t kChunk = size_t{1} << 20;
constexpr size_t kMarkerLength = 8;

struct KeysRanOut {};

// Hands out the script's keys and notes when each was taken and when the
// program next waited for a key, which is when the command it started had ended.
class TimedTerminal : public quor::Terminal {
 public:
  explicit TimedTerminal(std::vector<quor::PcKey> keys) : keys_(keys.begin(), keys.end()) {}
  void Present(const quor::ScreenCells&, int, int) override {}
  std::optional<quor::PcKey> WaitKey() override {
    waits_.push_back(Clock::now());
    if (keys_.empty()) throw KeysRanOut{};
    const quor::PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::optional<quor::PcKey> PollKey() override { return std::nullopt; }
  void Beep() override {}
  // Seconds from taking key number `key` (0-based) to the next wait.
  double SecondsAfterKey(size_t key) const {
    return std::chrono::duration<double>(waits_.at(key + 1) - waits_.at(key)).count();
  }

 private:
  std::deque<quor::PcKey> keys_;
  std::vector<Clock::time_point> waits_;
};

struct Script {
  std::vector<quor::PcKey> keys;
  size_t Add(uint8_t code, uint8_t scan = 0) {
    keys.push_back(quor::PcKey{code, scan});
    return keys.size() - 1;
  }
  void Text(const std::string& text) {
    for (const char ch : text) Add(static_cast<uint8_t>(ch));
  }
};

uint64_t Next(uint64_t& state) {  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Bytes the prompt line takes as plain characters.
std::string PrintableBytes(uint64_t& state) {
  std::string text;
  while (text.size() < kMarkerLength) text += static_cast<char>(33 + Next(state) % 223);
  return text;
}

void WriteRandomFile(const std::string& path, int64_t markerAt, const std::string& marker, uint64_t seed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  std::vector<uint64_t> chunk(kChunk / sizeof(uint64_t));
  for (int64_t at = 0; at < kFileSize; at += static_cast<int64_t>(kChunk)) {
    for (auto& word : chunk) word = Next(seed);
    if (::pwrite(fd, chunk.data(), kChunk, at) != static_cast<ssize_t>(kChunk)) throw std::runtime_error("write");
  }
  if (::pwrite(fd, marker.data(), marker.size(), markerAt) != static_cast<ssize_t>(marker.size())) {
    throw std::runtime_error("write");
  }
  ::close(fd);
}

// The baseline: read in 1 MiB blocks, memmem over each with the last n-1 bytes kept.
int64_t MemmemScan(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> buffer(kChunk + text.size());
  size_t have = 0;
  int64_t windowStart = 0, next = 0;
  int64_t found = -1;
  for (;;) {
    const ssize_t got = ::pread(fd, buffer.data() + have, kChunk, next);
    if (got <= 0) break;
    have += static_cast<size_t>(got);
    next += got;
    if (const void* hit = ::memmem(buffer.data(), have, text.data(), text.size())) {
      found = windowStart + (static_cast<const uint8_t*>(hit) - buffer.data());
      break;
    }
    const size_t keep = std::min(have, text.size() - 1);
    std::memmove(buffer.data(), buffer.data() + have - keep, keep);
    windowStart += static_cast<int64_t>(have - keep);
    have = keep;
  }
  ::close(fd);
  return found;
}

struct ProgramTimes {
  double toMarker, f8ToEnd, wholeFileNoMatch;
  int64_t markerOffset, endOffset;
};

ProgramTimes TimeProgram(const std::string& path, const std::string& marker, const std::string& absent) {
  Script script;
  script.Add(0, 65);  // F7
  script.Text(marker);
  const size_t enter = script.Add(13);
  const size_t f8 = script.Add(0, 66);
  script.Add(0, 119);  // Ctrl-Home
  script.Add(0, 65);
  script.Text(absent);
  const size_t enterAbsent = script.Add(13);

  TimedTerminal term(script.keys);
  quor::Console con(term);
  quor::Editor ed(con);
  ProgramTimes times{};
  // The program has nothing to wait for between the key and the next wait, so
  // the wait after a key marks the end of its command; a probe between would
  // only read the state.
  try {
    quor::RunQuorlin(ed, path);
  } catch (const KeysRanOut&) {
  }
  times.toMarker = term.SecondsAfterKey(enter);
  times.f8ToEnd = term.SecondsAfterKey(f8);
  times.wholeFileNoMatch = term.SecondsAfterKey(enterAbsent);
  times.endOffset = ed.State.CurrentPage * quor::PAGE_SIZE + ed.State.CursorOffset;
  return times;
}

// Where the first F7 of the script leaves the cursor, run on its own.
int64_t ProgramFinds(const std::string& path, const std::string& text) {
  Script script;
  script.Add(0, 65);
  script.Text(text);
  script.Add(13);
  TimedTerminal term(script.keys);
  quor::Console con(term);
  quor::Editor ed(con);
  try {
    quor::RunQuorlin(ed, path);
  } catch (const KeysRanOut&) {
  }
  return ed.State.CurrentPage * quor::PAGE_SIZE + ed.State.CursorOffset;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = dir + "/random-1GiB.bin";
  int status = 0;
  try {
    uint64_t seed = 0x51EEDull;
    const std::string marker = PrintableBytes(seed);
    const std::string absent = PrintableBytes(seed);
    const int64_t markerAt = kFileSize - 1024 + static_cast<int64_t>(Next(seed) % (1024 - kMarkerLength));
    std::printf("writing %s (1 GiB), marker at %lld\n", path.c_str(), static_cast<long long>(markerAt));
    WriteRandomFile(path, markerAt, marker, seed);

    // Warm the page cache so that neither side pays for the disk.
    if (MemmemScan(path, absent) != -1) throw std::runtime_error("the absent text is in the file");
    if (MemmemScan(path, marker) != markerAt) throw std::runtime_error("the marker is not unique");
    if (ProgramFinds(path, marker) != markerAt) throw std::runtime_error("F7 missed the marker");

    constexpr int kRounds = 5;
    double bestProgram = 1e9, bestMemmem = 1e9, bestF8 = 1e9, bestWhole = 1e9;
    for (int round = 1; round <= kRounds; ++round) {
      const ProgramTimes p = TimeProgram(path, marker, absent);
      if (p.endOffset != kFileSize - 1) throw std::runtime_error("the absent text was found");
      const auto start = Clock::now();
      const int64_t found = MemmemScan(path, marker);
      const double memmemSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (found != markerAt) throw std::runtime_error("memmem missed the marker");
      std::printf("round %d: F7 to marker %.3f s, memmem %.3f s, ratio %.2f; F8 to end %.6f s; "
                  "F7 with no match, whole file %.3f s\n",
                  round, p.toMarker, memmemSeconds, p.toMarker / memmemSeconds, p.f8ToEnd, p.wholeFileNoMatch);
      bestProgram = std::min(bestProgram, p.toMarker);
      bestMemmem = std::min(bestMemmem, memmemSeconds);
      bestF8 = std::min(bestF8, p.f8ToEnd);
      bestWhole = std::min(bestWhole, p.wholeFileNoMatch);
    }
    std::printf("best of %d: F7 to marker %.3f s (%.0f MiB/s), memmem %.3f s (%.0f MiB/s), ratio %.2f (goal <= 2)\n",
                kRounds, bestProgram, 1024 / bestProgram, bestMemmem, 1024 / bestMemmem, bestProgram / bestMemmem);
    std::printf("best of %d: F8 with no further match (marker to end) %.6f s; "
                "F7 with no match from offset 0 to the end %.3f s\n",
                kRounds, bestF8, bestWhole);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
