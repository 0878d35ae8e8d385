// SPDX-License-Identifier: MIT
#pragma once
// A terminal stand-in for tests: keys come from a script, nothing is shown.
// A script's keys arrive one at a time, each when the program waits for a key
// (after presenting the screen before it), so a key answers what the screen
// showed when it was typed. Keys typed ahead are already waiting: a look for
// typed keys finds them, and so does a question, which drops them.
#include <deque>
#include <functional>
#include <map>
#include <string_view>

#include "console/terminal.h"

namespace quor::test {

// Thrown when the program waits for a key after the script has run out.
struct ScriptEnded {};

class ScriptTerminal : public Terminal {
 public:
  explicit ScriptTerminal(std::string_view script = "");
  // More keys, typed after the ones already waiting.
  void Type(std::string_view script);
  // Keys that count as typed ahead: PollKey finds them while the program works.
  void TypeAhead(std::string_view script);
  // Runs action just before WaitKey hands out key number `key` (1 for the first):
  // what another program does to the file while the user types.
  void Before(int key, std::function<void()> action) { actions_[key] = std::move(action); }

  void Present(const ScreenCells& cells, RowMarks changedRows, int cursorColumn, int cursorRow) override;
  std::optional<PcKey> WaitKey() override;
  std::optional<PcKey> PollKey() override;
  void Beep() override { ++beeps_; }

  int Presents() const { return presents_; }
  int Beeps() const { return beeps_; }
  size_t KeysLeft() const { return keys_.size() + ahead_.size(); }

 private:
  std::deque<PcKey> keys_;
  std::deque<PcKey> ahead_;
  std::map<int, std::function<void()>> actions_;
  int handed_ = 0;
  int presents_ = 0;
  int beeps_ = 0;
};

}  // namespace quor::test
