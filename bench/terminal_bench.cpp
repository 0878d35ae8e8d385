// SPDX-License-Identifier: MIT
// What reaches the terminal: the real quor in a pseudo-terminal of 80 x 25,
// driven by a fixed key script, and beside it the same keys on the hex editors
// Debian ships (hexedit, tweak, dhex, bvi) where they are installed. For each
// key it reports the bytes written and, for Right, the latency from typing the
// key to the last byte of the answer; then the first screen, the start-up (from
// the start of the process to the last byte of its first screen) and the memory
// at rest, as medians over starts taken in turns. bvi reads the whole file into
// memory, so it is started on the 64 MiB file only. Beside them in the same
// turns start the floors: programs that do nothing but show quor's first
// screen on the same file (made by the quor built with this benchmark, in this
// process), through ncursesw and through the narrow libncurses.
//
//   quor_terminal_bench [--quor PATH] [--term NAME] [--no-peers] [--start-only]
//
// --start-only measures the start-ups and the memory at rest alone.
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "first_screen_file.h"
#include "support/pty_process.h"
#include "timed_session.h"

namespace {

using quor::test::PtyProcess;

constexpr int64_t kFileSize = int64_t{64} << 20;
constexpr int64_t kNeedleAt = (int64_t{40} << 20) + 1000;
constexpr int64_t kSparseSize = int64_t{20} << 30;
constexpr int64_t kSparseNeedleAt = (int64_t{256} << 20) + 77;
constexpr std::string_view kNeedle = "NEEDLE";

constexpr int kRights = 64;
// Latency: this many presses for each program, taken in turns so that the
// machine's load falls on all of them alike; Right, then as many Left.
constexpr int kLatencyPresses = 480;
constexpr int kLatencyRun = 60;
constexpr int kLatencyQuietMs = 15;
constexpr int kDowns = 7;
constexpr int kPageDowns = 16;
constexpr int kValues = 8;

// A key's answer has ended once nothing more has come for this long.
constexpr int kKeyQuietMs = 60;
constexpr int kScreenQuietMs = 500;
constexpr int kSearchQuietMs = 1500;
constexpr int kMaxWaitMs = 60000;

// The bytes a key sends on this terminal type, from its terminfo entry. The entry
// describes the keys once the program has switched the keypad to application
// mode; before that the cursor keys come as CSI where the entry has SS3.
struct KeyBytes {
  std::string Right, Left, Down, PgDn, F1, F7;
};

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
    throw std::runtime_error(std::string("the terminfo entry lacks ") + name);
  }
  return value;
}

std::string InNormalMode(std::string cursorKey) {
  if (cursorKey.size() > 2 && cursorKey[1] == 'O') cursorKey[1] = '[';
  return cursorKey;
}

struct TerminalKeys {
  KeyBytes Application, Normal;
  std::string KeypadOn;
};

TerminalKeys KeysOf(const std::string& term) {
  int error = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) throw std::runtime_error("no terminfo entry for " + term);
  TerminalKeys keys;
  keys.Application = KeyBytes{Capability("kcuf1"), Capability("kcub1"), Capability("kcud1"),
                              Capability("knp"),   Capability("kf1"),   Capability("kf7")};
  keys.Normal = keys.Application;
  keys.Normal.Right = InNormalMode(keys.Normal.Right);
  keys.Normal.Left = InNormalMode(keys.Normal.Left);
  keys.Normal.Down = InNormalMode(keys.Normal.Down);
  const char* keypadOn = tigetstr("smkx");
  keys.KeypadOn = keypadOn == nullptr || keypadOn == reinterpret_cast<char*>(-1) ? "" : keypadOn;
  return keys;
}

struct Program {
  std::string Name;
  std::vector<std::string> Argv;  // the file name is added
  // The keys of each step, given the key bytes of the terminal.
  std::vector<std::string> (*Help)(const KeyBytes&);
  std::vector<std::string> (*Search)(const KeyBytes&);  // nullptr: not driven through the keys
  bool WholeFileInMemory = false;
  // Started on quor's first screen of the file (ScreenFileOf), not on the file.
  bool Floor = false;
  std::string Home{};  // a home of its own, where not empty
  // Another build of quor (--against), started in the same turns so that a
  // change is measured against what it changed: neither a peer nor a floor.
  bool Other = false;
};

std::string ScreenFileOf(const std::string& file) { return file + ".first-screen"; }

std::vector<std::string> Letters(std::string_view text) {
  std::vector<std::string> keys;
  for (char ch : text) keys.emplace_back(1, ch);
  return keys;
}

std::vector<std::string> QuorHelp(const KeyBytes& k) { return {k.F1, "\r"}; }
std::vector<std::string> QuorSearch(const KeyBytes& k) {
  std::vector<std::string> keys{k.F7};
  for (const auto& key : Letters(kNeedle)) keys.push_back(key);
  keys.emplace_back("\r");
  return keys;
}
// hexedit asks for the search in the column the cursor is in: hexadecimal.
std::vector<std::string> HexeditSearch(const KeyBytes&) {
  std::vector<std::string> keys{"/"};
  for (const auto& key : Letters("4E4545444C45")) keys.push_back(key);
  keys.emplace_back("\r");
  return keys;
}
std::vector<std::string> TweakSearch(const KeyBytes&) {
  std::vector<std::string> keys{"\x13"};  // Ctrl-S
  for (const auto& key : Letters(kNeedle)) keys.push_back(key);
  keys.emplace_back("\r");
  return keys;
}

struct Figures {
  double FirstScreen = 0, Right = 0, Down = 0, PgDn = 0, Value = 0;
  std::optional<double> Help;
  double Search = 0;
  bool Keys = false;  // whether the keys were measured
  double RightMedianMs = 0, RightP90Ms = 0;
  double SearchHwmKb = 0, SearchRssKb = 0, DenseSearchHwmKb = 0;
  std::optional<double> StartMs, SparseStartMs, StartHwmKb, SparseStartHwmKb, StartBytes, SparseStartBytes;
  std::optional<double> FastestStartMs, FastestSparseStartMs;
};

PtyProcess::Options OptionsFor(const Program& program, const std::string& file, const std::string& term) {
  PtyProcess::Options options;
  options.Argv = program.Argv;
  options.Argv.push_back(program.Floor ? ScreenFileOf(file) : file);
  options.Env = {{"TERM", term}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"LINES", ""},
                 {"COLUMNS", ""}, {"NO_COLOR", ""}};
  if (!program.Home.empty()) options.Env.emplace_back("HOME", program.Home);
  return options;
}

// dhex shows no file, only questions for its keys, on every start until its
// configuration (~/.dhexrc) holds them. In a home of its own they are answered
// once (Escape: no such key; then yes, write them down), so that the starts
// measured show the file as the others do. False where that did not work.
bool AnswerDhexQuestions(Program& dhex, const std::string& home, const std::string& file, const std::string& term) {
  std::filesystem::create_directory(home);
  dhex.Home = home;
  PtyProcess run(OptionsFor(dhex, file, term));
  constexpr int kKeysAsked = 64, kAnswerMs = 100, kShowFileMs = 5000;
  for (int key = 0; key < kKeysAsked && !run.ReadUntil("(Y/N)", kAnswerMs); ++key) run.Type("\x1b");
  run.Type("y");
  return run.ReadUntil(file, kShowFileMs);
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[at];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// Types one key and takes the whole answer.
PtyProcess::Burst Press(PtyProcess& run, const std::string& key, int quietMs = kKeyQuietMs) {
  run.Type(key);
  return run.ReadUntilQuiet(quietMs, kMaxWaitMs);
}

double PressAll(PtyProcess& run, const std::vector<std::string>& keys) {
  double bytes = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    bytes += static_cast<double>(Press(run, keys[i], i + 1 == keys.size() ? kSearchQuietMs : kKeyQuietMs).Bytes);
  }
  return bytes;
}

double StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1);
  }
  return 0;
}

const KeyBytes& KeysFor(const PtyProcess& run, const TerminalKeys& keys) {
  const bool application = !keys.KeypadOn.empty() && run.Output().find(keys.KeypadOn) != std::string::npos;
  return application ? keys.Application : keys.Normal;
}

Figures Measure(const Program& program, const std::string& file, const std::string& sparse,
                const std::string& term, const TerminalKeys& terminalKeys) {
  Figures f;
  if (program.Search == nullptr) return f;
  f.Keys = true;
  {
    PtyProcess run(OptionsFor(program, file, term));
    f.FirstScreen = static_cast<double>(run.ReadUntilQuiet(kScreenQuietMs, kMaxWaitMs).Bytes);
    const KeyBytes& k = KeysFor(run, terminalKeys);
    std::vector<double> bytes;
    for (int i = 0; i < kRights; ++i) bytes.push_back(static_cast<double>(Press(run, k.Right).Bytes));
    f.Right = Mean(bytes);
    bytes.clear();
    for (int i = 0; i < kDowns; ++i) bytes.push_back(static_cast<double>(Press(run, k.Down).Bytes));
    f.Down = Mean(bytes);
    bytes.clear();
    for (int i = 0; i < kPageDowns; ++i) bytes.push_back(static_cast<double>(Press(run, k.PgDn).Bytes));
    f.PgDn = Mean(bytes);
    if (program.Help != nullptr) f.Help = PressAll(run, program.Help(k));
    f.Search = PressAll(run, program.Search(k));
    f.DenseSearchHwmKb = StatusKb(run.Pid(), "VmHWM");
    bytes.clear();
    for (int i = 0; i < kValues; ++i) {
      bytes.push_back(static_cast<double>(Press(run, "4").Bytes + Press(run, "1").Bytes));
    }
    f.Value = Mean(bytes);
  }
  if (!program.WholeFileInMemory) {
    PtyProcess run(OptionsFor(program, sparse, term));
    run.ReadUntilQuiet(kScreenQuietMs, kMaxWaitMs);
    PressAll(run, program.Search(KeysFor(run, terminalKeys)));
    f.SearchHwmKb = StatusKb(run.Pid(), "VmHWM");
    f.SearchRssKb = StatusKb(run.Pid(), "VmRSS");
  }
  return f;
}

// Start-ups of each program on each file, in turns: the median and the least
// time to the last byte of the first screen, the median bytes of that screen,
// and the median VmHWM then.
void MeasureStartups(std::vector<std::pair<Program, Figures>>& results, const std::string& file,
                     const std::string& sparse, const std::string& term, int starts) {
  for (const bool onSparse : {false, true}) {
    std::vector<std::vector<double>> ms(results.size()), hwm(results.size()), bytes(results.size());
    for (int start = 0; start < starts; ++start) {
      for (size_t i = 0; i < results.size(); ++i) {
        const Program& program = results[i].first;
        if (onSparse && program.WholeFileInMemory) continue;
        PtyProcess run(OptionsFor(program, onSparse ? sparse : file, term));
        const PtyProcess::Burst screen = run.ReadUntilQuiet(kScreenQuietMs, kMaxWaitMs);
        ms[i].push_back(screen.LastMs);
        bytes[i].push_back(static_cast<double>(screen.Bytes));
        hwm[i].push_back(StatusKb(run.Pid(), "VmHWM"));
      }
    }
    for (size_t i = 0; i < results.size(); ++i) {
      if (ms[i].empty()) continue;
      Figures& f = results[i].second;
      (onSparse ? f.SparseStartMs : f.StartMs) = Percentile(ms[i], 0.5);
      (onSparse ? f.FastestSparseStartMs : f.FastestStartMs) = Percentile(ms[i], 0);
      (onSparse ? f.SparseStartHwmKb : f.StartHwmKb) = Percentile(hwm[i], 0.5) / 1024;
      (onSparse ? f.SparseStartBytes : f.StartBytes) = Percentile(bytes[i], 0.5);
    }
  }
}

// The latency of Right (to the last byte of its answer), for all programs at once.
void MeasureLatencies(std::vector<std::pair<Program, Figures>>& results, const std::string& file,
                      const std::string& term, const TerminalKeys& terminalKeys) {
  std::vector<std::unique_ptr<PtyProcess>> runs;
  std::vector<std::vector<double>> latencies(results.size());
  for (const auto& [program, figures] : results) {
    if (!figures.Keys) break;  // the programs with keys come first
    runs.push_back(std::make_unique<PtyProcess>(OptionsFor(program, file, term)));
    runs.back()->ReadUntilQuiet(kScreenQuietMs, kMaxWaitMs);
  }
  for (int press = 0; press < kLatencyPresses; ++press) {
    for (size_t i = 0; i < runs.size(); ++i) {
      const KeyBytes& k = KeysFor(*runs[i], terminalKeys);
      const std::string& key = (press / kLatencyRun) % 2 == 0 ? k.Right : k.Left;
      latencies[i].push_back(Press(*runs[i], key, kLatencyQuietMs).LastMs);
    }
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    results[i].second.RightMedianMs = Percentile(latencies[i], 0.5);
    results[i].second.RightP90Ms = Percentile(latencies[i], 0.9);
  }
}

uint64_t Next(uint64_t& state) {  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void WriteAt(int fd, int64_t offset, std::string_view bytes) {
  if (::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write the test file");
  }
}

void MakeFiles(const std::string& file, const std::string& sparse) {
  int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + file);
  uint64_t state = 20240611;
  std::vector<uint64_t> block(1 << 17);
  for (int64_t at = 0; at < kFileSize; at += static_cast<int64_t>(block.size() * 8)) {
    for (auto& word : block) word = Next(state);
    WriteAt(fd, at, std::string_view(reinterpret_cast<const char*>(block.data()), block.size() * 8));
  }
  WriteAt(fd, kNeedleAt, kNeedle);
  ::close(fd);
  fd = ::open(sparse.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0 || ::ftruncate(fd, kSparseSize) != 0) throw std::runtime_error("cannot create " + sparse);
  WriteAt(fd, kSparseNeedleAt, kNeedle);
  ::close(fd);
}

// A terminal that keeps, beside the cells, where the cursor was put.
class ScreenKeeper : public bench::TimedTerminal {
 public:
  ScreenKeeper() : TimedTerminal({}) {}
  void Present(const quor::ScreenCells& cells, quor::RowMarks rows, int column, int row) override {
    TimedTerminal::Present(cells, rows, column, row);
    column_ = column;
    row_ = row;
    presented_ = true;
  }
  bool Presented() const { return presented_; }
  int Column() const { return column_; }
  int Row() const { return row_; }

 private:
  int column_ = 1, row_ = 1;
  bool presented_ = false;
};

// quor's first screen on the file, as the program makes it up to its first
// wait for a key, written for the floors (first_screen_file.h).
void WriteFirstScreen(const std::string& file) {
  ScreenKeeper keeper;
  bench::RunScript(file, bench::Script{}, {}, "", &keeper);
  if (!keeper.Presented()) throw std::runtime_error("quor showed no screen on " + file);
  std::string bytes;
  for (const quor::Cell& cell : keeper.LastScreen()) {
    bytes.push_back(static_cast<char>(cell.Code));
    bytes.push_back(static_cast<char>(cell.Attr));
  }
  bytes.push_back(static_cast<char>(keeper.Column()));
  bytes.push_back(static_cast<char>(keeper.Row()));
  static_assert(bench::kScreenFileSize == 2 * std::tuple_size_v<quor::ScreenCells> + 2);
  std::ofstream out(ScreenFileOf(file), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + ScreenFileOf(file));
}

std::string Number(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct Row {
  const char* Label;
  std::optional<double> (*Get)(const Figures&);
  int Decimals;
  bool KeysOnly = true;  // only for the programs driven through their keys
};

const Row kRows[] = {
    {"Right (one cell), bytes", [](const Figures& f) -> std::optional<double> { return f.Right; }, 1},
    {"Down, bytes", [](const Figures& f) -> std::optional<double> { return f.Down; }, 1},
    {"PgDn, bytes", [](const Figures& f) -> std::optional<double> { return f.PgDn; }, 0},
    {"a typed byte value (`41`), bytes", [](const Figures& f) -> std::optional<double> { return f.Value; }, 1},
    {"F1 then Enter, bytes", [](const Figures& f) { return f.Help; }, 0},
    {"a search (prompt, text, Enter), bytes", [](const Figures& f) -> std::optional<double> { return f.Search; }, 0},
    {"first screen, bytes", [](const Figures& f) -> std::optional<double> { return f.FirstScreen; }, 0},
    {"latency of Right, median, ms", [](const Figures& f) -> std::optional<double> { return f.RightMedianMs; }, 3},
    {"latency of Right, 90th percentile, ms",
     [](const Figures& f) -> std::optional<double> { return f.RightP90Ms; }, 3},
    {"start-up to the first screen, 64 MiB file, median ms", [](const Figures& f) { return f.StartMs; }, 2, false},
    {"start-up to the first screen, 20 GiB sparse file, median ms",
     [](const Figures& f) { return f.SparseStartMs; }, 2, false},
    // What the machine's load adds the least to.
    {"start-up to the first screen, 64 MiB file, fastest ms", [](const Figures& f) { return f.FastestStartMs; }, 2,
     false},
    {"start-up to the first screen, 20 GiB sparse file, fastest ms",
     [](const Figures& f) { return f.FastestSparseStartMs; }, 2, false},
    {"first screen at start-up, 64 MiB file, median bytes", [](const Figures& f) { return f.StartBytes; }, 0, false},
    {"first screen at start-up, 20 GiB sparse file, median bytes",
     [](const Figures& f) { return f.SparseStartBytes; }, 0, false},
    {"resting memory (VmHWM), 64 MiB file, median MB", [](const Figures& f) { return f.StartHwmKb; }, 2, false},
    {"resting memory (VmHWM), 20 GiB sparse file, median MB",
     [](const Figures& f) { return f.SparseStartHwmKb; }, 2, false},
    {"VmHWM after the search through 40 MiB of the 64 MiB file, MB",
     [](const Figures& f) -> std::optional<double> { return f.DenseSearchHwmKb / 1024; }, 2},
    {"VmHWM after a search, 20 GiB sparse file, MB",
     [](const Figures& f) -> std::optional<double> {
       if (f.SearchHwmKb == 0) return std::nullopt;
       return f.SearchHwmKb / 1024;
     },
     2},
    {"VmRSS after a search, 20 GiB sparse file, MB",
     [](const Figures& f) -> std::optional<double> {
       if (f.SearchRssKb == 0) return std::nullopt;
       return f.SearchRssKb / 1024;
     },
     2},
};

// The programs as columns, then the ratios: quor's figure against the least of
// the peers', against the wide floor's (the first floor) and against the other
// build's.
void PrintTable(const std::vector<std::pair<Program, Figures>>& results) {
  const auto valueOf = [](const Row& row, const Figures& f) {
    return row.KeysOnly && !f.Keys ? std::nullopt : row.Get(f);
  };
  bool havePeers = false;
  std::optional<size_t> wideFloor, other;
  for (size_t i = 1; i < results.size(); ++i) {
    havePeers = havePeers || (!results[i].first.Floor && !results[i].first.Other);
    if (results[i].first.Floor && !wideFloor) wideFloor = i;
    if (results[i].first.Other) other = i;
  }
  std::printf("| per key |");
  for (const auto& [program, figures] : results) std::printf(" %s |", program.Name.c_str());
  if (havePeers) std::printf(" quor / best peer |");
  if (wideFloor) std::printf(" quor / %s |", results[*wideFloor].first.Name.c_str());
  if (other) std::printf(" quor / %s |", results[*other].first.Name.c_str());
  std::printf("\n|---|");
  const size_t ratios = (havePeers ? 1 : 0) + (wideFloor ? 1 : 0) + (other ? 1 : 0);
  for (size_t i = 0; i < results.size() + ratios; ++i) std::printf("---|");
  std::printf("\n");
  const auto ratio = [](std::optional<double> mine, std::optional<double> against) {
    std::printf(" %s |", mine && against && *against > 0 ? Number(*mine / *against, 2).c_str() : "-");
  };
  for (const Row& row : kRows) {
    // With --start-only the rows of the keys have no figures.
    if (std::none_of(results.begin(), results.end(), [&](const auto& r) { return valueOf(row, r.second); })) {
      continue;
    }
    std::printf("| %s |", row.Label);
    std::optional<double> best;
    for (size_t i = 0; i < results.size(); ++i) {
      const auto value = valueOf(row, results[i].second);
      std::printf(" %s |", value ? Number(*value, row.Decimals).c_str() : "-");
      const Program& program = results[i].first;
      if (i > 0 && !program.Floor && !program.Other && value && (!best || *value < *best)) best = value;
    }
    const auto mine = valueOf(row, results[0].second);
    if (havePeers) ratio(mine, best);
    if (wideFloor) ratio(mine, valueOf(row, results[*wideFloor].second));
    if (other) ratio(mine, valueOf(row, results[*other].second));
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string quor = QUOR_BINARY;
  std::string term = "xterm-256color";
  std::string against;
  bool peers = true, startOnly = false;
  int starts = 15;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quor" && i + 1 < argc) {
      quor = argv[++i];
    } else if (arg == "--term" && i + 1 < argc) {
      term = argv[++i];
    } else if (arg == "--against" && i + 1 < argc) {
      against = argv[++i];
    } else if (arg == "--starts" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      starts = std::atoi(argv[++i]);
    } else if (arg == "--no-peers") {
      peers = false;
    } else if (arg == "--start-only") {
      startOnly = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--quor PATH] [--against PATH] [--term NAME] [--starts N] [--no-peers] "
                   "[--start-only]\n",
                   argv[0]);
      return 2;
    }
  }
  try {
    const TerminalKeys keys = KeysOf(term);
    char pattern[] = "/tmp/quor-terminal-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary directory");
    const std::string dir = pattern;
    // The programs are given the files' names in the folder, not their paths:
    // with the whole path bvi's first message is too long for it, and it asks
    // for Return instead of showing the file.
    if (quor.find('/') != std::string::npos) quor = std::filesystem::absolute(quor).string();
    if (against.find('/') != std::string::npos) against = std::filesystem::absolute(against).string();
    std::filesystem::current_path(dir);
    const std::string file = "random-64MiB.bin";
    const std::string sparse = "sparse-20GiB.img";
    MakeFiles(file, sparse);

    std::vector<Program> programs = {{"quor", {quor}, QuorHelp, QuorSearch}};
    if (peers && bench::OnPath("hexedit")) programs.push_back({"hexedit", {"hexedit"}, nullptr, HexeditSearch});
    if (peers && bench::OnPath("tweak")) programs.push_back({"tweak", {"tweak"}, nullptr, TweakSearch});
    if (peers && bench::OnPath("dhex")) {
      Program dhex{"dhex", {"dhex"}, nullptr, nullptr};
      if (AnswerDhexQuestions(dhex, dir + "/dhex-home", sparse, term)) {
        programs.push_back(dhex);
      } else {
        std::fprintf(stderr, "dhex left out: it still asks for its keys\n");
      }
    }
    if (peers && bench::OnPath("bvi")) programs.push_back({"bvi", {"bvi"}, nullptr, nullptr, true});
    // Last, after the programs driven through their keys; not peers, so kept with --no-peers.
    programs.push_back({"wide floor", {QUOR_FLOOR_WIDE}, nullptr, nullptr, false, true});
#ifdef QUOR_FLOOR_NARROW
    programs.push_back({"narrow floor", {QUOR_FLOOR_NARROW}, nullptr, nullptr, false, true});
#endif
    if (!against.empty()) programs.push_back({"quor against", {against}, nullptr, nullptr, false, false, {}, true});
    for (const std::string& data : {file, sparse}) WriteFirstScreen(data);
    std::vector<std::pair<Program, Figures>> results;
    for (const Program& program : programs) {
      if (!program.Floor) std::fprintf(stderr, "measuring %s ...\n", program.Name.c_str());
      results.emplace_back(program, startOnly ? Figures{} : Measure(program, file, sparse, term, keys));
    }
    if (!startOnly) {
      std::fprintf(stderr, "measuring the latency of Right, in turns ...\n");
      MeasureLatencies(results, file, term, keys);
    }
    std::fprintf(stderr, "measuring start-ups, in turns ...\n");
    MeasureStartups(results, file, sparse, term, starts);
    std::filesystem::remove_all(dir);
    std::printf("TERM=%s, 80 x 25, C.UTF-8, a 64 MiB file of random bytes; bytes are means over the "
                "presses (Right %d, Down %d, PgDn %d, typed value %d); latency over %d presses of Right "
                "and Left, the programs in turns\n",
                term.c_str(), kRights, kDowns, kPageDowns, kValues, kLatencyPresses);
    std::printf("wide and narrow floor: programs that only show quor's first screen of the same file, through "
                "ncursesw as quor does and through the narrow libncurses the peers use (bench/README.md)\n");
    bench::PrintMachine();
    std::printf("\n");
    PrintTable(results);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quor_terminal_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
