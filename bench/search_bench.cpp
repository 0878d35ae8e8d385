// SPDX-License-Identifier: MIT
// The searches through the whole program (start-up, command loop, prompt, walk)
// on a scripted terminal, in interleaved rounds against the floor (see floor.h),
// `cat FILE > /dev/null`, ripgrep where it is installed (never needed) and a
// plain memmem over 1 MiB preads of the same file:
// - dense: a 1 GiB file of random bytes in the page cache: F7 to a marker 1,000
//   bytes before its end, Shift-F7 to it typed as hex, and with two bytes as ??,
//   Shift-F8 from the end back to a marker in its first kilobyte, and F7, F8 and
//   Shift-F8 with no match;
// - sizes: F7 to a marker 1,000 bytes before the end of 64 MiB and 256 MiB;
// - cores: F7 through 1 GiB with the process pinned to one CPU, then two;
// - sparse: a 20 GiB sparse file with three data extents: F7 to a marker in the
//   last one, Shift-F8 from the end back to one in the first;
// - memory: what a search of the dense file adds to VmHWM;
// - keys: how long and how much work lies between two looks at the keys, for
//   texts that match at nearly every byte of a region of zeros.
// Each figure is the median and the minimum of its rounds.
//
//   quor_search_bench [--forward-only] [--no-mask] [--rounds N] [--only dense|sizes|cores|sparse|memory|keys|engine]
//
// --forward-only leaves out the backward searches, --no-mask the text with ??,
// so that the same program measures a build that has neither. `engine`, never
// run unless asked for, times the block search alone for each piece size and
// number of threads.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console/console.h"
#include "core/editor.h"
#include "editor/quorlin.h"
#include "filewalk/walk_tuning.h"
#include "floor.h"
#include "pagefile/page_access.h"
#include "search/block_search.h"
#include "timed_session.h"

namespace {

using bench::Clock;
using bench::Expect;
using bench::Figures;
using bench::Next;
using bench::Script;
using bench::Seconds;

constexpr int64_t kRandomSize = int64_t{1} << 30;
constexpr int64_t kSparseSize = int64_t{20} << 30;
constexpr int64_t kExtentSize = int64_t{1} << 20;
constexpr size_t kChunk = size_t{1} << 20;
constexpr size_t kMarkerLength = 8;
constexpr const char* kCat = "cat FILE > /dev/null";
constexpr const char* kMemmem = "memmem over 1 MiB preads, to the marker";
constexpr const char* kRipgrep = "rg -F -c -a MARKER FILE (where installed)";

bench::Options g_options{"", 11};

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
  for (const auto& [from, length] : extents) bench::WriteRandom(fd, from, length, seed);
  for (const Placed& m : markers) bench::WriteAll(fd, m.text.data(), m.text.size(), m.at);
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

// The floor of the whole file, with as many threads as quor's walk would use here.
double TimeFloor(bench::Floor& floor, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  const double seconds = floor.Read(fd, static_cast<int64_t>(std::filesystem::file_size(path)));
  ::close(fd);
  return seconds;
}

volatile uint64_t g_mappedSum = 0;
constexpr const char* kMappedFloor = "mapped floor: 1 thread, 8 MiB windows mapped, every byte summed";

double TimeMappedFloor(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  uint64_t sum = 0;
  const double seconds = bench::MappedFloor(fd, static_cast<int64_t>(std::filesystem::file_size(path)), sum);
  ::close(fd);
  g_mappedSum = g_mappedSum + sum;  // so that no byte goes unread
  return seconds;
}

// cat's own reads, in the benchmark's process: what the copy out of the page
// cache costs one CPU before a single byte is looked at.
constexpr size_t kCatPiece = size_t{128} << 10;
constexpr const char* kCopyFloor = "copy floor: 1 thread, 128 KiB preads, no byte touched";

std::string FloorName(const bench::Floor& floor) {
  return "floor: " + std::to_string(floor.Threads()) + " threads, 256 KiB pieces, every byte summed";
}

struct DenseFile {
  std::string path, marker, absent, early;
  int64_t size, markerAt, earlyAt;
};

DenseFile WriteDense(const std::string& dir, int64_t size) {
  DenseFile f;
  f.path = dir + "/random-" + std::to_string(size >> 20) + "MiB.bin";
  f.size = size;
  uint64_t seed = 0x51EEDull;
  f.marker = PrintableBytes(seed);
  f.absent = PrintableBytes(seed);
  f.early = PrintableBytes(seed);
  f.markerAt = size - 1000;
  f.earlyAt = 1 + static_cast<int64_t>(Next(seed) % (1024 - kMarkerLength));
  std::printf("writing %s, marker at %lld, early marker at %lld\n", f.path.c_str(),
              static_cast<long long>(f.markerAt), static_cast<long long>(f.earlyAt));
  WriteFile(f.path, size, {{0, size}}, {{f.markerAt, f.marker}, {f.earlyAt, f.early}}, seed);
  // Warms the page cache, so that no side pays for the disk.
  if (MemmemScan(f.path, f.absent) != -1) throw std::runtime_error("the absent text is in the file");
  if (MemmemScan(f.path, f.marker) != f.markerAt || MemmemScan(f.path, f.early) != f.earlyAt) {
    throw std::runtime_error("a marker is not unique");
  }
  return f;
}

void RatiosTo(const Figures& fig, const std::vector<std::string>& whats, const std::string& floorName) {
  std::printf("ratios\n");
  for (const std::string& what : whats) {
    fig.Ratio(what, floorName);
    fig.Ratio(what, kCat);
  }
}

void DenseRounds(const DenseFile& f, bool backward, bool masks) {
  Script forward;
  const size_t toMarker = forward.Search(f.marker);
  const size_t f8 = forward.Extended(bench::kF8);
  forward.Extended(bench::kCtrlHome);
  const size_t noMatch = forward.Search(f.absent);
  forward.Extended(bench::kCtrlHome);
  const size_t hexToMarker = forward.SearchHex(Pairs(f.marker, false));
  size_t maskedToMarker = 0;
  if (masks) {
    forward.Extended(bench::kCtrlHome);
    maskedToMarker = forward.SearchHex(Pairs(f.marker, true));
  }

  // From the last byte, F7 only sets the text; Shift-F8 then searches back.
  Script back;
  back.Extended(bench::kCtrlEnd);
  back.Search(f.early);
  const size_t toEarly = back.Extended(bench::kShiftF8);
  back.Extended(bench::kCtrlEnd);
  back.Search(f.absent);
  const size_t backNoMatch = back.Extended(bench::kShiftF8);

  const bool ripgrep = bench::OnPath("rg");
  bench::Floor floor(bench::WalkThreads());
  Figures fig;
  for (int round = 1; round <= g_options.Rounds; ++round) {
    fig.Take(FloorName(floor), TimeFloor(floor, f.path));
    fig.Take(kCat, bench::TimeCat(f.path));
    if (ripgrep) fig.Take(kRipgrep, bench::TimeRipgrep(f.path, f.marker));
    fig.Take(kMemmem, TimeMemmem(f.path, f.marker, f.markerAt));
    std::vector<size_t> timed{toMarker, f8, noMatch, hexToMarker};
    if (masks) timed.push_back(maskedToMarker);
    const auto t = bench::RunScript(f.path, forward, timed);
    Expect(t[0], f.markerAt, "F7");
    Expect(t[1], f.size - 1, "F8");
    Expect(t[2], f.size - 1, "F7 with no match");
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
      const auto b = bench::RunScript(f.path, back, {toEarly, backNoMatch});
      Expect(b[0], f.earlyAt, "Shift-F8");
      Expect(b[1], 0, "Shift-F8 with no match");
      fig.Take("Shift-F8 from the last byte to the early marker", b[0].seconds);
      fig.Take("Shift-F8 with no match, the last byte to offset 0", b[1].seconds);
    }
  }
  bench::PrintMachine();
  fig.Print("1 GiB of random bytes in the page cache");
  RatiosTo(fig,
           {"F7 from offset 0 to the marker", "Shift-F7 from offset 0 to the marker",
            "Shift-F7 with two ?? from offset 0 to the marker", "Shift-F8 from the last byte to the early marker",
            kMemmem},
           FloorName(floor));
}

// F7 to the marker and its floor, on the CPUs the process has now.
void ForwardRounds(const DenseFile& f, const std::string& title, int rounds) {
  Script script;
  const size_t toMarker = script.Search(f.marker);
  const bool ripgrep = bench::OnPath("rg");
  bench::Floor floor(bench::WalkThreads());
  Figures fig;
  // On one CPU the copy out of the page cache is what stands between a walk and
  // `cat`: the copy floor shows the copy alone, the mapped floor what reading
  // without it would give.
  const bool oneCpu = floor.Threads() == 1;
  bench::Floor copyFloor(1, kCatPiece, bench::FloorTouch::kNone);
  for (int round = 1; round <= rounds; ++round) {
    fig.Take(FloorName(floor), TimeFloor(floor, f.path));
    if (oneCpu) {
      fig.Take(kCopyFloor, TimeFloor(copyFloor, f.path));
      fig.Take(kMappedFloor, TimeMappedFloor(f.path));
    }
    fig.Take(kCat, bench::TimeCat(f.path));
    if (ripgrep) fig.Take(kRipgrep, bench::TimeRipgrep(f.path, f.marker));
    const auto t = bench::RunScript(f.path, script, {toMarker});
    Expect(t[0], f.markerAt, "F7");
    fig.Take("F7 from offset 0 to the marker", t[0].seconds);
  }
  bench::PrintMachine();
  fig.Print(title);
  RatiosTo(fig, {"F7 from offset 0 to the marker"}, FloorName(floor));
  if (oneCpu) {
    fig.Ratio(kCopyFloor, kCat);
    fig.Ratio(FloorName(floor), kCopyFloor);
    fig.Ratio("F7 from offset 0 to the marker", kCopyFloor);
    fig.Ratio(kMappedFloor, kCat);
  }
}

void SizeRounds(const std::string& dir) {
  for (const int64_t size : {int64_t{64} << 20, int64_t{256} << 20}) {
    const DenseFile f = WriteDense(dir, size);
    ForwardRounds(f, std::to_string(size >> 20) + " MiB of random bytes in the page cache", 2 * g_options.Rounds + 1);
    std::filesystem::remove(f.path);
  }
}

void CoreRounds(const DenseFile& f) {
  for (const int cpus : {1, 2}) {
    bench::PinToCpus(cpus);
    ForwardRounds(f, "1 GiB in the page cache, the process pinned to " + std::to_string(cpus) + " CPU(s)", g_options.Rounds);
  }
  bench::PinToCpus(0);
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
  back.Extended(bench::kCtrlEnd);
  back.Search(early);
  const size_t toEarly = back.Extended(bench::kShiftF8);

  Figures fig;
  for (int round = 1; round <= g_options.Rounds; ++round) {
    const auto t = bench::RunScript(path, forward, {toMarker});
    Expect(t[0], markerAt, "F7 on the sparse file");
    fig.Take("F7 to the marker in the last extent", t[0].seconds);
    if (!backward) continue;
    const auto b = bench::RunScript(path, back, {toEarly});
    Expect(b[0], earlyAt, "Shift-F8 on the sparse file");
    fig.Take("Shift-F8 from the last byte to the marker in the first extent", b[0].seconds);
  }
  fig.Print("20 GiB sparse file, three extents of 1 MiB (only they are read: no floor)");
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
    const long resting = bench::StatusKb("VmRSS");
    const auto t = bench::RunScript(f.path, script, {search});
    Expect(t[0], f.size - 1, "F7 with no match");
    const long rise = bench::StatusKb("VmHWM") - resting;
    std::printf("round %d: VmHWM rose by %ld kB during F7 through the 1 GiB file\n", round, rise);
    most = std::max(most, rise);
  }
  std::printf("\nmemory: VmHWM during a search of the dense file rose by at most %ld kB (%.2f MB; goal: 1 MB)\n",
              most, static_cast<double>(most) * 1024 / 1e6);
}

// A file of `size` bytes that repeats `fill`, with `ends` over its first and last bytes.
std::string WriteRepeated(const std::string& path, int64_t size, const std::string& fill, const std::string& ends) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  std::string chunk;
  while (chunk.size() < kChunk) chunk += fill;
  chunk.resize(kChunk);
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(kChunk)) bench::WriteAll(fd, chunk.data(), kChunk, at);
  bench::WriteAll(fd, ends.data(), ends.size(), 0);
  bench::WriteAll(fd, ends.data(), ends.size(), size - static_cast<int64_t>(ends.size()));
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
    script.Extended(c.backward ? bench::kCtrlEnd : bench::kCtrlHome);
    size_t key = script.SearchHex(c.pairs);
    if (c.backward) key = script.Extended(bench::kShiftF8);
    bench::TimedTerminal term(script.keys);
    bench::RunScript(c.path, script, {}, "", &term);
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
    std::printf("  %-50s %6zu looks, longest gap %8.3f ms, most work between looks %.1f MiB, all %.3f s\n", c.what,
                marks.size() - 2, longest * 1e3, static_cast<double>(mostWork) / (1 << 20), Seconds(ended - began));
  }
  std::filesystem::remove(zeros);
  std::filesystem::remove(ab);
}

// The block search alone, without the command loop around it, for each piece
// size and number of threads, beside the floor of as many threads.
void EngineRounds(const DenseFile& f) {
  struct NoKeys : quor::Terminal {
    void Present(const quor::ScreenCells&, quor::RowMarks, int, int) override {}
    std::optional<quor::PcKey> WaitKey() override { return std::nullopt; }
    std::optional<quor::PcKey> PollKey() override { return std::nullopt; }
    void Beep() override {}
  };
  Figures fig;
  const int most = std::min(bench::AllowedCpus(), quor::kMostWorkers);
  std::vector<std::unique_ptr<bench::Floor>> floors;
  for (int threads = 1; threads <= most; ++threads) floors.push_back(std::make_unique<bench::Floor>(threads));
  for (int round = 1; round <= g_options.Rounds; ++round) {
    for (int threads = 1; threads <= most; ++threads) {
      fig.Take(FloorName(*floors[static_cast<size_t>(threads - 1)]),
               TimeFloor(*floors[static_cast<size_t>(threads - 1)], f.path));
      for (const size_t piece : {size_t{64} << 10, size_t{128} << 10, size_t{256} << 10}) {
        const quor::TunedWalks tuned({piece, threads});
        NoKeys term;
        quor::Console con(term);
        quor::Quorlin run(con);
        quor::Editor& ed = run.Ed;
        quor::OpenEditFile(ed, f.path);
        quor::GoToPage(ed, 0);
        ed.State.SearchText = f.marker;
        const auto start = Clock::now();
        quor::SearchRestOfFile(ed);
        const double seconds = Seconds(Clock::now() - start);
        if (ed.State.CurrentPage * quor::PAGE_SIZE + ed.State.CursorOffset != f.markerAt) {
          throw std::runtime_error("the block search missed the marker");
        }
        fig.Take("block search, " + std::to_string(piece >> 10) + " KiB pieces, " + std::to_string(threads) +
                     " threads",
                 seconds);
      }
    }
  }
  bench::PrintMachine();
  fig.Print("the block search alone, offset 0 to the marker, " + std::to_string(f.size >> 20) + " MiB");
}

}  // namespace

int main(int argc, char** argv) {
  bool backward = true, masks = true;
  for (int k = 1; k < argc; ++k) {
    if (g_options.Take(argc, argv, k)) continue;
    const std::string arg = argv[k];
    if (arg == "--forward-only") backward = false;
    if (arg == "--no-mask") masks = false;
  }
  const auto wanted = [](const char* section) { return g_options.Wants(section); };
  const std::string& only = g_options.Only;
  bench::PrintMachine();
  return bench::InTemporaryFolder([&](const std::string& dir) {
    if (wanted("dense") || wanted("cores") || wanted("memory") || only == "engine") {
      const DenseFile f = WriteDense(dir, kRandomSize);
      if (wanted("dense")) DenseRounds(f, backward, masks);
      if (only == "engine") EngineRounds(f);
      if (wanted("cores")) CoreRounds(f);
      if (wanted("memory")) MemoryRounds(f);
      std::filesystem::remove(f.path);
    }
    if (wanted("sizes")) SizeRounds(dir);
    if (wanted("keys")) KeyLooks(dir);
    if (wanted("sparse")) SparseRounds(dir, backward);
  });
}
