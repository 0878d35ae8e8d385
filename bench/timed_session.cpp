// SPDX-License-Identifier: MIT
#include "timed_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "console/console.h"
#include "core/editor.h"
#include "editor/quorlin.h"
#include "editor/startup.h"
#include "features/compare/other_file.h"
#include "filewalk/walk_progress.h"
#include "floor.h"

// Times the editor, run in this process on a scripted terminal, against outside programs run as
// child processes. RunScript drives one editor run: WaitKey hands out the keys and records a time
// and a cursor offset at each wait, then throws once the keys are gone, which unwinds the command
// loop. Timings are read from those records by key index, so the indexes must come from the key
// list that was played. Figures collects seconds by name and prints minima, medians and ratios.
extern char** environ;

namespace bench {
namespace {

// Has no base class, so a handler for std::exception between WaitKey and RunScript does not catch
// it.
struct KeysRanOut {};

// The program's exit status; throws when it cannot be run.
int Spawn(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself. A failed exec may instead show up as a child
  // that exits with 127, which TimeSpawn rejects as an unwanted status.
  if (failed != 0) throw std::runtime_error("cannot run " + args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) throw std::runtime_error(args[0] + " did not exit");
  return WEXITSTATUS(status);
}

double TimeSpawn(const std::vector<std::string>& args, int wantedStatus) {
  const auto start = Clock::now();
  const int status = Spawn(args);
  const double seconds = Seconds(Clock::now() - start);
  if (status != wantedStatus) throw std::runtime_error(args[0] + " exited with " + std::to_string(status));
  return seconds;
}

}  // namespace

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::optional<quor::PcKey> TimedTerminal::WaitKey() {
  // Recorded before the check for an empty queue, so that the last key has an end too: three keys
  // leave four entries, and key 2 took waits_[3] - waits_[2].
  waits_.push_back(Clock::now());
  offsets_.push_back(state_ != nullptr ? state_->CurrentPage * quor::PAGE_SIZE + state_->CursorOffset : -1);
  if (keys_.empty()) throw KeysRanOut{};
  const quor::PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

// Reports no key even while scripted ones remain, so a command that polls leaves them for WaitKey.
// Entry i of looks_ and of work_ belong to the same poll.
std::optional<quor::PcKey> TimedTerminal::PollKey() {
  looks_.push_back(Clock::now());
  work_.push_back(quor::WorkDone());
  return std::nullopt;
}

size_t Script::Add(uint8_t code, uint8_t scan) {
  keys.push_back(quor::PcKey{code, scan});
  return keys.size() - 1;
}

// On an empty script, Search("ab") puts F7, a and b at 0 to 2 and returns 3, the Enter; timing key
// 3 leaves out the typing.
size_t Script::Search(const std::string& text) {
  Extended(kF7);
  for (const char ch : text) Add(static_cast<uint8_t>(ch));
  return Add(kEnter);
}

size_t Script::SearchHex(const std::string& pairs) {
  Extended(kShiftF7);
  for (const char ch : pairs) Add(static_cast<uint8_t>(ch));
  return Add(kEnter);
}

// With watched given, the keys played are the ones it was built with, so they must match
// script.keys. It keeps a pointer to this run's state, which is gone on return: read only its
// records afterwards.
std::vector<Timing> RunScript(const std::string& path, const Script& script, const std::vector<size_t>& timed,
                              const std::string& other, TimedTerminal* watched) {
  TimedTerminal own(script.keys);
  TimedTerminal& term = watched != nullptr ? *watched : own;
  quor::Console con(term);
  quor::Quorlin run(con);
  term.Watch(run.Ed.State);
  if (!other.empty()) {
    quor::PageFile opened;
    int64_t size = 0;
    if (const quor::Refusal complaint = quor::OpenOtherFile(other, path, opened, size)) {
      throw std::runtime_error(*complaint);
    }
    run.Compare.Start(std::move(opened), other, size);
  }
  try {
    quor::RunQuorlin(run, path);
  } catch (const KeysRanOut&) {
  }
  std::vector<Timing> times;
  for (const size_t key : timed) times.push_back({term.SecondsAfterKey(key), term.OffsetAfterKey(key)});
  return times;
}

double TimeCat(const std::string& path) { return TimeSpawn({"cat", path}, 0); }

// cmp exits with 1 when the files differ, so the two must differ; equal files give 0 and throw.
double TimeCmp(const std::string& file, const std::string& other) { return TimeSpawn({"cmp", file, other}, 1); }

double TimeRipgrep(const std::string& path, const std::string& text) {
  return TimeSpawn({"rg", "-F", "-c", "-a", "--", text, path}, 0);
}

void Expect(const Timing& t, int64_t offset, const char* what) {
  if (t.offset != offset) {
    throw std::runtime_error(std::string(what) + " ended on " + std::to_string(t.offset) + ", not on " +
                             std::to_string(offset));
  }
}

void Figures::Take(const std::string& what, double seconds) {
  // times_ sorts by name, so order_ keeps the order of first taking for Print.
  if (!times_.count(what)) order_.push_back(what);
  times_[what].push_back(seconds);
}

double Figures::Min(const std::string& what) const {
  const auto& t = times_.at(what);
  return *std::min_element(t.begin(), t.end());
}

namespace {

// Takes a copy, because Ratio pairs rounds by position and the stored order must survive the sort.
// Needs at least one value; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double MedianOf(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  const size_t n = t.size();
  return n % 2 == 1 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
}

}  // namespace

double Figures::Median(const std::string& what) const { return MedianOf(times_.at(what)); }

void Figures::Print(const std::string& title) const {
  // The count is that of the first name in sorted order, so at least one Take must come before.
  std::printf("\n%s: min and median of %zu rounds\n", title.c_str(), times_.begin()->second.size());
  for (const std::string& what : order_) {
    const auto& t = times_.at(what);
    std::printf("  %-62s %9.6f s  %9.6f s  max %9.6f s", what.c_str(), Min(what), Median(what),
                *std::max_element(t.begin(), t.end()));
    // Few rounds are shown each, so that a disturbed one can be seen.
    if (t.size() <= 25) {
      std::printf("  rounds:");
      for (const double seconds : t) std::printf(" %.4f", seconds);
    }
    std::printf("\n");
  }
}

void Figures::Ratio(const std::string& what, const std::string& against) const {
  if (!Has(what) || !Has(against)) return;
  std::printf("  %-52s / %-26s median %.2f  min %.2f", what.c_str(), against.c_str(), Median(what) / Median(against),
              Min(what) / Min(against));
  // Taken in the same rounds, each round's own ratio: a burst of the machine's
  // load slows both figures of that round, and drops out of the median.
  const std::vector<double>& mine = times_.at(what);
  const std::vector<double>& theirs = times_.at(against);
  if (mine.size() == theirs.size()) {
    std::vector<double> ratios;
    // With mine {2, 8, 3} and theirs {1, 4, 3}, the medians give 3 / 3 = 1.00, but the rounds give
    // 2, 2 and 1, whose median is 2.00.
    for (size_t i = 0; i < mine.size(); ++i) ratios.push_back(mine[i] / theirs[i]);
    std::printf("  round by round %.2f", MedianOf(ratios));
  }
  std::printf("\n");
}

void PrintMachine() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  // If the file cannot be read, the strings stay empty and the line is printed without the
  // averages.
  load >> one >> five >> fifteen;
  std::printf("machine: %ld CPUs online, %d allowed to this process, load average %s %s %s\n",
              ::sysconf(_SC_NPROCESSORS_ONLN), AllowedCpus(), one.c_str(), five.c_str(), fifteen.c_str());
}

}  // namespace bench
