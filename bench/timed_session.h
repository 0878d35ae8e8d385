// SPDX-License-Identifier: MIT
#pragma once
// The whole program (start-up, command loop, prompts, walks) run in the
// benchmark's process on a scripted terminal that notes when each wait for a key
// begins: the wait after a key marks the end of the command it started. Beside
// it, the baselines run as a shell would run them, and the rounds of each figure.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "core/editor_state.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d);

inline constexpr uint8_t kF7 = 65, kF8 = 66, kShiftF7 = 90, kShiftF8 = 91, kCtrlEnd = 117, kCtrlHome = 119;
inline constexpr uint8_t kCtrlN = 14, kCtrlR = 18, kEnter = 13;

class TimedTerminal : public quor::Terminal {
 public:
  explicit TimedTerminal(std::vector<quor::PcKey> keys) : keys_(keys.begin(), keys.end()) {}
  void Watch(const quor::EditorState& state) { state_ = &state; }
  void Present(const quor::ScreenCells& cells, quor::RowMarks, int, int) override { last_ = cells; }
  std::optional<quor::PcKey> WaitKey() override;
  // Each look for typed keys notes the time and the work done so far.
  std::optional<quor::PcKey> PollKey() override;
  void Beep() override {}

  // Seconds from taking key number `key` (0-based) to the next wait.
  double SecondsAfterKey(size_t key) const { return Seconds(waits_.at(key + 1) - waits_.at(key)); }
  int64_t OffsetAfterKey(size_t key) const { return offsets_.at(key + 1); }
  const std::vector<Clock::time_point>& Waits() const { return waits_; }
  const std::vector<Clock::time_point>& Looks() const { return looks_; }
  const std::vector<int64_t>& Work() const { return work_; }
  const quor::ScreenCells& LastScreen() const { return last_; }

 private:
  std::deque<quor::PcKey> keys_;
  std::vector<Clock::time_point> waits_, looks_;
  std::vector<int64_t> offsets_, work_;
  const quor::EditorState* state_ = nullptr;
  quor::ScreenCells last_{};
};

struct Script {
  std::vector<quor::PcKey> keys;
  size_t Add(uint8_t code, uint8_t scan = 0);
  size_t Extended(uint8_t scan) { return Add(0, scan); }
  // F7, the text and Enter; gives the index of the Enter.
  size_t Search(const std::string& text);
  // Shift-F7, the pairs and Enter.
  size_t SearchHex(const std::string& pairs);
};

// What one timed key took, and the offset of the cursor after it.
struct Timing {
  double seconds;
  int64_t offset;
};

// One run of `quor [-c other] path` through the script.
std::vector<Timing> RunScript(const std::string& path, const Script& script, const std::vector<size_t>& timed,
                              const std::string& other = "", TimedTerminal* watched = nullptr);

// `cat FILE > /dev/null` and `cmp FILE OTHER`, as a shell would run them, and
// `rg -F -c -a TEXT FILE`, which must find the text.
double TimeCat(const std::string& path);
double TimeCmp(const std::string& file, const std::string& other);
double TimeRipgrep(const std::string& path, const std::string& text);

void Expect(const Timing& t, int64_t offset, const char* what);

// The rounds of each figure, in the order first taken.
class Figures {
 public:
  void Take(const std::string& what, double seconds);
  double Min(const std::string& what) const;
  double Median(const std::string& what) const;
  bool Has(const std::string& what) const { return times_.count(what) != 0; }
  void Print(const std::string& title) const;
  // Medians and minima side by side.
  void Ratio(const std::string& what, const std::string& against) const;

 private:
  std::map<std::string, std::vector<double>> times_;
  std::vector<std::string> order_;
};

// The machine's state for the tables: CPUs allowed, load averages.
void PrintMachine();

}  // namespace bench
