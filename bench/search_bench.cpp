// The search through the whole program (start-up, command loop, prompt, search)
// on a scripted terminal, against a plain memmem over the same file:
// - a 1 GiB file of random bytes: F7 to a marker in its last kilobyte, F8 and F7
//   with no match; Shift-F8 from the end back to a marker in its first kilobyte,
//   and with no match;
// - a 20 GiB sparse file with three data extents: F7 to a marker in the last
//   one, Shift-F8 from the end back to a marker in the first.
// `quor_search_bench --forward-only` leaves out the backward searches, so that
// the same program measures a build that has none.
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
#include "random_files.h"

namespace {

using bench::Next;
using bench::WriteAll;
using bench::WriteRandom;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRandomSize = int64_t{1} << 30;
constexpr int64_t kSparseSize = int64_t{20} << 30;
constexpr int64_t kExtentSize = int64_t{1} << 20;
constexpr size_t kChunk = size_t{1} << 20;
constexpr size_t kMarkerLength = 8;
constexpr uint8_t kF7 = 65, kF8 = 66, kShiftF8 = 91, kCtrlEnd = 117, kCtrlHome = 119;

struct KeysRanOut {};

// Hands out the script's keys and notes, at each wait for a key, the time and the
// cursor's offset: the wait after a key marks the end of the command it started.
class TimedTerminal : public quor::Terminal {
 public:
  explicit TimedTerminal(std::vector<quor::PcKey> keys) : keys_(keys.begin(), keys.end()) {}
  void Watch(const quor::EditorState& state) { state_ = &state; }
  void Present(const quor::ScreenCells&, quor::RowMarks, int, int) override {}
  std::optional<quor::PcKey> WaitKey() override {
    waits_.push_back(Clock::now());
    offsets_.push_back(state_ != nullptr ? state_->CurrentPage * quor::PAGE_SIZE + state_->CursorOffset : -1);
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
  int64_t OffsetAfterKey(size_t key) const { return offsets_.at(key + 1); }

 private:
  std::deque<quor::PcKey> keys_;
  std::vector<Clock::time_point> waits_;
  std::vector<int64_t> offsets_;
  const quor::EditorState* state_ = nullptr;
};

struct Script {
  std::vector<quor::PcKey> keys;
  size_t Add(uint8_t code, uint8_t scan = 0) {
    keys.push_back(quor::PcKey{code, scan});
    return keys.size() - 1;
  }
  size_t Extended(uint8_t scan) { return Add(0, scan); }
  // F7, the text and Enter; gives the index of the Enter.
  size_t Search(const std::string& text) {
    Extended(kF7);
    for (const char ch : text) Add(static_cast<uint8_t>(ch));
    return Add(13);
  }
};

// One run of the program through the script; what each timed key took and where it ended.
struct Timing {
  double seconds;
  int64_t offset;
};

std::vector<Timing> RunScript(const std::string& path, const Script& script, const std::vector<size_t>& timed) {
  TimedTerminal term(script.keys);
  quor::Console con(term);
  quor::Editor ed(con);
  term.Watch(ed.State);
  try {
    quor::RunQuorlin(ed, path);
  } catch (const KeysRanOut&) {
  }
  std::vector<Timing> times;
  for (const size_t key : timed) times.push_back({term.SecondsAfterKey(key), term.OffsetAfterKey(key)});
  return times;
}

// Bytes the prompt line takes as plain characters.
std::string PrintableBytes(uint64_t& state) {
  std::string text;
  while (text.size() < kMarkerLength) text += static_cast<char>(33 + Next(state) % 223);
  return text;
}

struct Placed {
  int64_t at;
  std::string text;
};

// Random bytes in [from, from + size) for each extent, nothing (holes) elsewhere.
void WriteFile(const std::string& path, int64_t size, const std::vector<std::pair<int64_t, int64_t>>& extents,
               const std::vector<Placed>& markers, uint64_t seed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  if (::ftruncate(fd, size) != 0) throw std::runtime_error("cannot size " + path);
  for (const auto& [from, length] : extents) WriteRandom(fd, from, length, seed);
  for (const Placed& m : markers) WriteAll(fd, m.text.data(), m.text.size(), m.at);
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

double TimeMemmem(const std::string& path, const std::string& text, int64_t expected) {
  const auto start = Clock::now();
  const int64_t found = MemmemScan(path, text);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (found != expected) throw std::runtime_error("memmem missed the marker");
  return seconds;
}

void Expect(const Timing& t, int64_t offset, const char* what) {
  if (t.offset != offset) {
    throw std::runtime_error(std::string(what) + " ended on " + std::to_string(t.offset) + ", not on " +
                             std::to_string(offset));
  }
}

struct Best {
  double value = 1e9;
  void Take(double seconds) { value = std::min(value, seconds); }
};

void RandomFile(const std::string& dir, bool backward) {
  const std::string path = dir + "/random-1GiB.bin";
  uint64_t seed = 0x51EEDull;
  const std::string marker = PrintableBytes(seed);
  const std::string absent = PrintableBytes(seed);
  const std::string early = PrintableBytes(seed);
  const int64_t markerAt = kRandomSize - 1024 + static_cast<int64_t>(Next(seed) % (1024 - kMarkerLength));
  const int64_t earlyAt = 1 + static_cast<int64_t>(Next(seed) % (1024 - kMarkerLength));
  std::printf("writing %s (1 GiB), marker at %lld, early marker at %lld\n", path.c_str(),
              static_cast<long long>(markerAt), static_cast<long long>(earlyAt));
  WriteFile(path, kRandomSize, {{0, kRandomSize}}, {{markerAt, marker}, {earlyAt, early}}, seed);

  // Warm the page cache so that neither side pays for the disk.
  if (MemmemScan(path, absent) != -1) throw std::runtime_error("the absent text is in the file");
  if (MemmemScan(path, marker) != markerAt || MemmemScan(path, early) != earlyAt) {
    throw std::runtime_error("a marker is not unique");
  }

  Script forward;
  const size_t toMarker = forward.Search(marker);
  const size_t f8 = forward.Extended(kF8);
  forward.Extended(kCtrlHome);
  const size_t noMatch = forward.Search(absent);

  // From the last byte, F7 only sets the text; Shift-F8 then searches back.
  Script back;
  back.Extended(kCtrlEnd);
  back.Search(early);
  const size_t toEarly = back.Extended(kShiftF8);
  back.Extended(kCtrlEnd);
  back.Search(absent);
  const size_t backNoMatch = back.Extended(kShiftF8);

  constexpr int kRounds = 5;
  Best program, memmem, afterMarker, whole, backToEarly, backWhole;
  for (int round = 1; round <= kRounds; ++round) {
    const auto f = RunScript(path, forward, {toMarker, f8, noMatch});
    Expect(f[0], markerAt, "F7");
    Expect(f[1], kRandomSize - 1, "F8");
    Expect(f[2], kRandomSize - 1, "F7 with no match");
    const double memmemSeconds = TimeMemmem(path, marker, markerAt);
    std::printf("round %d: F7 to marker %.3f s, memmem %.3f s, ratio %.2f; F8 to end %.6f s; "
                "F7 with no match, whole file %.3f s\n",
                round, f[0].seconds, memmemSeconds, f[0].seconds / memmemSeconds, f[1].seconds, f[2].seconds);
    program.Take(f[0].seconds);
    memmem.Take(memmemSeconds);
    afterMarker.Take(f[1].seconds);
    whole.Take(f[2].seconds);
    if (!backward) continue;
    const auto b = RunScript(path, back, {toEarly, backNoMatch});
    Expect(b[0], earlyAt, "Shift-F8");
    Expect(b[1], 0, "Shift-F8 with no match");
    std::printf("round %d: Shift-F8 from the end to the early marker %.3f s, with no match, whole file %.3f s\n",
                round, b[0].seconds, b[1].seconds);
    backToEarly.Take(b[0].seconds);
    backWhole.Take(b[1].seconds);
  }
  std::printf("best of %d: F7 to marker %.3f s (%.0f MiB/s), memmem %.3f s (%.0f MiB/s), ratio %.2f (goal <= 2)\n",
              kRounds, program.value, 1024 / program.value, memmem.value, 1024 / memmem.value,
              program.value / memmem.value);
  std::printf("best of %d: F8 with no further match (marker to end) %.6f s; "
              "F7 with no match from offset 0 to the end %.3f s\n",
              kRounds, afterMarker.value, whole.value);
  if (backward) {
    std::printf("best of %d: Shift-F8 from the end to the early marker %.3f s (%.0f MiB/s), ratio to memmem %.2f; "
                "Shift-F8 with no match, the end to offset 0 %.3f s\n",
                kRounds, backToEarly.value, 1024 / backToEarly.value, backToEarly.value / memmem.value,
                backWhole.value);
  }
  std::filesystem::remove(path);
}

void SparseFile(const std::string& dir, bool backward) {
  const std::string path = dir + "/sparse-20GiB.img";
  uint64_t seed = 0x5BA25Eull;
  const std::string marker = PrintableBytes(seed);
  const std::string early = PrintableBytes(seed);
  const std::vector<std::pair<int64_t, int64_t>> extents = {
      {int64_t{1} << 30, kExtentSize}, {int64_t{10} << 30, kExtentSize}, {kSparseSize - 3 * kExtentSize, kExtentSize}};
  const int64_t markerAt = extents[2].first + kExtentSize / 2 + 3;
  const int64_t earlyAt = extents[0].first + kExtentSize / 2 + 5;
  std::printf("writing %s (20 GiB, three data extents of 1 MiB), marker at %lld, early marker at %lld\n",
              path.c_str(), static_cast<long long>(markerAt), static_cast<long long>(earlyAt));
  WriteFile(path, kSparseSize, extents, {{markerAt, marker}, {earlyAt, early}}, seed);

  Script forward;
  const size_t toMarker = forward.Search(marker);
  Script back;
  back.Extended(kCtrlEnd);
  back.Search(early);
  const size_t toEarly = back.Extended(kShiftF8);

  constexpr int kRounds = 3;
  Best program, memmem, backToEarly;
  for (int round = 1; round <= kRounds; ++round) {
    const auto f = RunScript(path, forward, {toMarker});
    Expect(f[0], markerAt, "F7 on the sparse file");
    const double memmemSeconds = TimeMemmem(path, marker, markerAt);
    std::printf("round %d: sparse F7 to marker %.6f s, memmem %.3f s, ratio %.5f\n", round, f[0].seconds,
                memmemSeconds, f[0].seconds / memmemSeconds);
    program.Take(f[0].seconds);
    memmem.Take(memmemSeconds);
    if (!backward) continue;
    const auto b = RunScript(path, back, {toEarly});
    Expect(b[0], earlyAt, "Shift-F8 on the sparse file");
    std::printf("round %d: sparse Shift-F8 from the end to the early marker %.6f s\n", round, b[0].seconds);
    backToEarly.Take(b[0].seconds);
  }
  std::printf("best of %d, sparse: F7 to marker %.6f s, memmem over the whole file %.3f s, ratio %.5f (goal: F7 below "
              "0.050 s)\n",
              kRounds, program.value, memmem.value, program.value / memmem.value);
  if (backward) std::printf("best of %d, sparse: Shift-F8 to the early marker %.6f s\n", kRounds, backToEarly.value);
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  const bool backward = !(argc > 1 && std::string(argv[1]) == "--forward-only");
  return bench::InTemporaryFolder([&](const std::string& dir) {
    RandomFile(dir, backward);
    SparseFile(dir, backward);
  });
}
