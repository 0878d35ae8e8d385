// SPDX-License-Identifier: MIT
// The search through the whole program (start-up, command loop, prompt, search)
// on a scripted terminal, in interleaved rounds against `cat FILE > /dev/null`
// and a plain memmem over the same file in 1 MiB preads:
// - a 1 GiB file of random bytes, in the page cache: F7 to a marker 1,000 bytes
//   before its end, Shift-F7 to the same marker typed as hex, and with two of
//   its bytes as ??, Shift-F8 from the end back to a marker in its first
//   kilobyte, and F7, F8 and Shift-F8 with no match;
// - a 20 GiB sparse file with three data extents: F7 to a marker in the last
//   one, Shift-F8 from the end back to a marker in the first;
// - the memory a search of the dense file adds (VmHWM, file pages included);
// - how long and how much work lies between two looks at the keys, for texts
//   that match at nearly every byte of a region of zeros.
// Each figure is the minimum and the median of its rounds.
//
//   quor_search_bench [--forward-only] [--no-mask] [--only dense|sparse|memory|keys|pieces]
//
// --forward-only leaves out the backward searches, --no-mask the text with ??,
// so that the same program measures a build that has neither; `pieces` times
// the block search alone for each piece size and number of threads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/editor.h"
#include "editor/startup.h"
#include "pagefile/page_access.h"
#include "filewalk/walk_progress.h"
#include "search/block_search.h"
#include "bench_support.h"

extern char** environ;

namespace {

using bench::Next;
using bench::StatusKb;
using bench::WriteAll;
using bench::WriteRandom;

using Clock = std::chrono::steady_clock;

constexpr int64_t kRandomSize = int64_t{1} << 30;
constexpr int64_t kSparseSize = int64_t{20} << 30;
constexpr int64_t kExtentSize = int64_t{1} << 20;
constexpr size_t kChunk = size_t{1} << 20;
constexpr size_t kMarkerLength = 8;
constexpr uint8_t kF7 = 65, kF8 = 66, kShiftF7 = 90, kShiftF8 = 91, kCtrlEnd = 117, kCtrlHome = 119;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct KeysRanOut {};

// Hands out the script's keys and notes, at each wait for a key, the time and the
// cursor's offset: the wait after a key marks the end of the command it started.
// At each look for typed keys it notes the time and, where the build counts it,
// the work done.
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
  std::optional<quor::PcKey> PollKey() override {
    looks_.push_back(Clock::now());
    work_.push_back(quor::WorkDone());
    return std::nullopt;
  }
  void Beep() override {}
  // Seconds from taking key number `key` (0-based) to the next wait.
  double SecondsAfterKey(size_t key) const { return Seconds(waits_.at(key + 1) - waits_.at(key)); }
  int64_t OffsetAfterKey(size_t key) const { return offsets_.at(key + 1); }
  const std::vector<Clock::time_point>& Waits() const { return waits_; }
  const std::vector<Clock::time_point>& Looks() const { return looks_; }
  const std::vector<int64_t>& Work() const { return work_; }

 private:
  std::deque<quor::PcKey> keys_;
  std::vector<Clock::time_point> waits_, looks_;
  std::vector<int64_t> offsets_, work_;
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
  // Shift-F7, the pairs and Enter.
  size_t SearchHex(const std::string& pairs) {
    Extended(kShiftF7);
    for (const char ch : pairs) Add(static_cast<uint8_t>(ch));
    return Add(13);
  }
};

// One run of the program through the script; what each timed key took and where it ended.
struct Timing {
  double seconds;
  int64_t offset;
};

std::vector<Timing> RunScript(const std::string& path, const Script& script, const std::vector<size_t>& timed,
                              TimedTerminal* watched = nullptr) {
  TimedTerminal own(script.keys);
  TimedTerminal& term = watched != nullptr ? *watched : own;
  quor::Console con(term);
  quor::Quorlin run(con);
  quor::Editor& ed = run.Ed;
  term.Watch(ed.State);
  try {
    quor::RunQuorlin(run, path);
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

// The bytes as pairs for Shift-F7; with masked, those at 2 and 5 as ??.
std::string Pairs(const std::string& bytes, bool masked) {
  std::string pairs;
  char pair[4];
  for (size_t k = 0; k < bytes.size(); ++k) {
    std::snprintf(pair, sizeof pair, "%02X", static_cast<uint8_t>(bytes[k]));
    pairs += masked && (k == 2 || k == 5) ? "??" : pair;
  }
  return pairs;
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
  const double seconds = Seconds(Clock::now() - start);
  if (found != expected) throw std::runtime_error("memmem missed the marker");
  return seconds;
}

// `cat FILE > /dev/null`, as a shell would run it.
double TimeCat(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"cat", path.c_str(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cat", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    throw std::runtime_error("cannot run cat");
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = Seconds(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cat failed");
  return seconds;
}

void Expect(const Timing& t, int64_t offset, const char* what) {
  if (t.offset != offset) {
    throw std::runtime_error(std::string(what) + " ended on " + std::to_string(t.offset) + ", not on " +
                             std::to_string(offset));
  }
}

// The rounds of each figure, in the order first taken.
class Figures {
 public:
  void Take(const std::string& what, double seconds) {
    if (!times_.count(what)) order_.push_back(what);
    times_[what].push_back(seconds);
  }
  double Min(const std::string& what) const {
    const auto& t = times_.at(what);
    return *std::min_element(t.begin(), t.end());
  }
  double Median(const std::string& what) const {
    std::vector<double> t = times_.at(what);
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    return n % 2 == 1 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
  }
  bool Has(const std::string& what) const { return times_.count(what) != 0; }
  void Print(const char* title) const {
    std::printf("\n%s: min and median of %zu rounds\n", title, times_.begin()->second.size());
    for (const std::string& what : order_) {
      std::printf("  %-58s %9.6f s  %9.6f s  rounds:", what.c_str(), Min(what), Median(what));
      for (const double t : times_.at(what)) std::printf(" %.6f", t);
      std::printf("\n");
    }
  }
  void Ratio(const std::string& what, const std::string& against) const {
    if (!Has(what) || !Has(against)) return;
    std::printf("  %-40s / %-16s min %.2f  median %.2f\n", what.c_str(), against.c_str(), Min(what) / Min(against),
                Median(what) / Median(against));
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::vector<std::string> order_;
};

struct DenseFile {
  std::string path, marker, absent, early;
  int64_t markerAt, earlyAt;
};

DenseFile WriteDense(const std::string& dir) {
  DenseFile f;
  f.path = dir + "/random-1GiB.bin";
  uint64_t seed = 0x51EEDull;
  f.marker = PrintableBytes(seed);
  f.absent = PrintableBytes(seed);
  f.early = PrintableBytes(seed);
  f.markerAt = kRandomSize - 1000;
  f.earlyAt = 1 + static_cast<int64_t>(Next(seed) % (1024 - kMarkerLength));
  std::printf("writing %s (1 GiB), marker at %lld, early marker at %lld\n", f.path.c_str(),
              static_cast<long long>(f.markerAt), static_cast<long long>(f.earlyAt));
  WriteFile(f.path, kRandomSize, {{0, kRandomSize}}, {{f.markerAt, f.marker}, {f.earlyAt, f.early}}, seed);
  // Warm the page cache so that no side pays for the disk.
  if (MemmemScan(f.path, f.absent) != -1) throw std::runtime_error("the absent text is in the file");
  if (MemmemScan(f.path, f.marker) != f.markerAt || MemmemScan(f.path, f.early) != f.earlyAt) {
    throw std::runtime_error("a marker is not unique");
  }
  return f;
}

void DenseRounds(const DenseFile& f, bool backward, bool masks) {
  Script forward;
  const size_t toMarker = forward.Search(f.marker);
  const size_t f8 = forward.Extended(kF8);
  forward.Extended(kCtrlHome);
  const size_t noMatch = forward.Search(f.absent);
  forward.Extended(kCtrlHome);
  const size_t hexToMarker = forward.SearchHex(Pairs(f.marker, false));
  size_t maskedToMarker = 0;
  if (masks) {
    forward.Extended(kCtrlHome);
    maskedToMarker = forward.SearchHex(Pairs(f.marker, true));
  }

  // From the last byte, F7 only sets the text; Shift-F8 then searches back.
  Script back;
  back.Extended(kCtrlEnd);
  back.Search(f.early);
  const size_t toEarly = back.Extended(kShiftF8);
  back.Extended(kCtrlEnd);
  back.Search(f.absent);
  const size_t backNoMatch = back.Extended(kShiftF8);

  constexpr int kRounds = 7;
  Figures fig;
  for (int round = 1; round <= kRounds; ++round) {
    fig.Take("cat FILE > /dev/null", TimeCat(f.path));
    fig.Take("memmem over 1 MiB preads, to the marker", TimeMemmem(f.path, f.marker, f.markerAt));
    std::vector<size_t> timed{toMarker, f8, noMatch, hexToMarker};
    if (masks) timed.push_back(maskedToMarker);
    const auto t = RunScript(f.path, forward, timed);
    Expect(t[0], f.markerAt, "F7");
    Expect(t[1], kRandomSize - 1, "F8");
    Expect(t[2], kRandomSize - 1, "F7 with no match");
    Expect(t[3], f.markerAt, "Shift-F7");
    fig.Take("F7 from offset 0 to the marker", t[0].seconds);
    fig.Take("F8 after the marker, no further match", t[1].seconds);
    fig.Take("F7 with no match, offset 0 to the end", t[2].seconds);
    fig.Take("Shift-F7 from offset 0 to the marker", t[3].seconds);
    if (masks) {
      Expect(t[4], f.markerAt, "Shift-F7 with ??");
      fig.Take("Shift-F7 with two ?? from offset 0 to the marker", t[4].seconds);
    }
    if (backward) {
      const auto b = RunScript(f.path, back, {toEarly, backNoMatch});
      Expect(b[0], f.earlyAt, "Shift-F8");
      Expect(b[1], 0, "Shift-F8 with no match");
      fig.Take("Shift-F8 from the last byte to the early marker", b[0].seconds);
      fig.Take("Shift-F8 with no match, the last byte to offset 0", b[1].seconds);
    }
    std::printf("round %d done\n", round);
  }
  fig.Print("1 GiB of random bytes in the page cache");
  std::printf("ratios (goal: at most 1.0 to cat, at most 0.5 to memmem)\n");
  for (const char* what : {"F7 from offset 0 to the marker", "Shift-F7 from offset 0 to the marker",
                           "Shift-F7 with two ?? from offset 0 to the marker",
                           "Shift-F8 from the last byte to the early marker"}) {
    fig.Ratio(what, "cat FILE > /dev/null");
    fig.Ratio(what, "memmem over 1 MiB preads, to the marker");
  }
}

void SparseRounds(const std::string& dir, bool backward) {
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

  constexpr int kRounds = 5;
  Figures fig;
  for (int round = 1; round <= kRounds; ++round) {
    const auto t = RunScript(path, forward, {toMarker});
    Expect(t[0], markerAt, "F7 on the sparse file");
    fig.Take("F7 to the marker in the last extent", t[0].seconds);
    if (!backward) continue;
    const auto b = RunScript(path, back, {toEarly});
    Expect(b[0], earlyAt, "Shift-F8 on the sparse file");
    fig.Take("Shift-F8 from the last byte to the marker in the first extent", b[0].seconds);
  }
  // Once: reading 20 GiB of zeros takes seconds, and says nothing the ratio needs.
  fig.Take("memmem over the whole file (once)", TimeMemmem(path, marker, markerAt));
  fig.Print("20 GiB sparse file, three extents of 1 MiB (goal: F7 below 0.050 s)");
  std::filesystem::remove(path);
}

// VmHWM is brought down to the resident figure (clear_refs 5), then a search
// runs through the whole dense file without a match.
void MemoryRounds(const DenseFile& f) {
  Script script;
  const size_t search = script.Search(f.absent);
  long most = 0;
  for (int round = 1; round <= 5; ++round) {
    bench::ResetHighWaterMark();
    const long resting = StatusKb("VmRSS");
    const auto t = RunScript(f.path, script, {search});
    Expect(t[0], kRandomSize - 1, "F7 with no match");
    const long rise = StatusKb("VmHWM") - resting;
    std::printf("round %d: VmHWM rose by %ld kB during F7 through the 1 GiB file\n", round, rise);
    most = std::max(most, rise);
  }
  std::printf("\nmemory: VmHWM during a search of the dense file rose by at most %ld kB (%.2f MB; goal: 1.2 MB)\n",
              most, most * 1024 / 1e6);
}

// A file of `size` bytes that repeats `fill`, with `ends` over its first and last bytes.
std::string WriteRepeated(const std::string& path, int64_t size, const std::string& fill, const std::string& ends) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  std::string chunk;
  while (chunk.size() < kChunk) chunk += fill;
  chunk.resize(kChunk);
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(kChunk)) WriteAll(fd, chunk.data(), kChunk, at);
  WriteAll(fd, ends.data(), ends.size(), 0);
  WriteAll(fd, ends.data(), ends.size(), size - static_cast<int64_t>(ends.size()));
  ::close(fd);
  return path;
}

// How long, and how much work, between two looks at the keys (and from the
// search's key to the first look, and from the last look to its end), for
// texts that the block search finds at nearly every byte or nowhere.
void KeyLooks(const std::string& dir) {
  const int64_t size = int64_t{256} << 20;
  const std::string zeros = WriteRepeated(dir + "/zeros.bin", size, std::string(1, '\0'), "\x01");
  const std::string ab = WriteRepeated(dir + "/ab.bin", size, "AB", "BB");
  std::string nearly;  // AB ten times and AA: a candidate at every other byte, told apart by its last byte
  for (int k = 0; k < 10; ++k) nearly += "4142";
  nearly += "4141";
  struct Case {
    const char* what;
    const std::string& path;
    bool backward;
    std::string pairs;
  } cases[] = {
      {"Shift-F8 for 00 from the end of zeros", zeros, true, "00"},
      {"Shift-F8 for 01 00 00 00 back through zeros", zeros, true, "01000000"},
      {"Shift-F7 for 00 ?? 00 01 through zeros", zeros, false, "00??0001"},
      {"Shift-F7 for AB x 10 and AA through ABAB...", ab, false, nearly},
      {"Shift-F8 for AB x 10 and AA back through ABAB...", ab, true, nearly},
  };
  std::printf("\nkeys: the longest time and work between two looks at the keys, over 256 MiB\n");
  for (const Case& c : cases) {
    // Backward, Shift-F7 from the last byte only sets the text.
    Script script;
    script.Extended(c.backward ? kCtrlEnd : kCtrlHome);
    size_t key = script.SearchHex(c.pairs);
    if (c.backward) key = script.Extended(kShiftF8);
    TimedTerminal term(script.keys);
    RunScript(c.path, script, {}, &term);
    const auto began = term.Waits().at(key), ended = term.Waits().at(key + 1);
    std::vector<Clock::time_point> marks{began};
    std::vector<int64_t> work;
    for (size_t k = 0; k < term.Looks().size(); ++k) {
      if (term.Looks()[k] <= began || term.Looks()[k] >= ended) continue;
      marks.push_back(term.Looks()[k]);
      work.push_back(term.Work()[k]);
    }
    marks.push_back(ended);
    double longest = 0;
    for (size_t k = 1; k < marks.size(); ++k) longest = std::max(longest, Seconds(marks[k] - marks[k - 1]));
    int64_t mostWork = 0;
    for (size_t k = 1; k < work.size(); ++k) mostWork = std::max(mostWork, work[k] - work[k - 1]);
    std::printf("  %-50s %6zu looks, longest gap %8.3f ms, most work between looks %.1f MiB\n", c.what,
                marks.size() - 2, longest * 1e3, static_cast<double>(mostWork) / (1 << 20));
  }
  std::filesystem::remove(zeros);
  std::filesystem::remove(ab);
}

// The block search alone, for each piece size and number of threads.
void Pieces(const DenseFile& f) {
  struct NoKeys : quor::Terminal {
    void Present(const quor::ScreenCells&, quor::RowMarks, int, int) override {}
    std::optional<quor::PcKey> WaitKey() override { return std::nullopt; }
    std::optional<quor::PcKey> PollKey() override { return std::nullopt; }
    void Beep() override {}
  };
  Figures fig;
  for (int round = 1; round <= 5; ++round) {
    fig.Take("cat FILE > /dev/null", TimeCat(f.path));
    for (const size_t piece : {size_t{128} << 10, size_t{256} << 10, size_t{512} << 10, size_t{1} << 20}) {
      for (const int workers : {1, 2, 4, 6}) {
        NoKeys term;
        quor::Console con(term);
        quor::Quorlin run(con);
        quor::Editor& ed = run.Ed;
        quor::OpenEditFile(ed, f.path);
        quor::GoToPage(ed, 0);
        ed.State.SearchText = f.marker;
        const auto start = Clock::now();
        quor::SearchRestOfFile(ed, piece, workers);
        const double seconds = Seconds(Clock::now() - start);
        if (ed.State.CurrentPage * 128 + ed.State.CursorOffset != f.markerAt) throw std::runtime_error("missed");
        fig.Take("pieces of " + std::to_string(piece >> 10) + " KiB, " + std::to_string(workers) + " threads",
                 seconds);
      }
    }
  }
  fig.Print("the block search alone, offset 0 to the marker");
}

}  // namespace

int main(int argc, char** argv) {
  bool backward = true, masks = true;
  std::string only;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--forward-only") backward = false;
    if (arg == "--no-mask") masks = false;
    if (arg == "--only" && k + 1 < argc) only = argv[++k];
  }
  const auto wanted = [&](const char* section) { return only.empty() || only == section; };
  return bench::InTemporaryFolder([&](const std::string& dir) {
    if (wanted("dense") || wanted("memory") || wanted("pieces")) {
      const DenseFile f = WriteDense(dir);
      if (wanted("dense")) DenseRounds(f, backward, masks);
      if (wanted("memory")) MemoryRounds(f);
      if (only == "pieces") Pieces(f);
      std::filesystem::remove(f.path);
    }
    if (wanted("keys")) KeyLooks(dir);
    if (wanted("sparse")) SparseRounds(dir, backward);
  });
}
