// SPDX-License-Identifier: MIT
#include "support/script_terminal.h"

#include "support/key_script.h"

namespace quor::test {

// Feeds scripted keys to the program from two queues. WaitKey takes typed-ahead keys first and
// then the script's, while PollKey sees only those typed ahead. Present just counts, since nothing
// is drawn.
ScriptTerminal::ScriptTerminal(std::string_view script) { Type(script); }

void ScriptTerminal::Type(std::string_view script) {
  for (const auto key : ParseKeyScript(script)) keys_.push_back(key);
}

void ScriptTerminal::TypeAhead(std::string_view script) {
  for (const auto key : ParseKeyScript(script)) ahead_.push_back(key);
}

void ScriptTerminal::Present(const ScreenCells&, RowMarks, int, int) { ++presents_; }

std::optional<PcKey> ScriptTerminal::WaitKey() {
  auto& from = ahead_.empty() ? keys_ : ahead_;
  if (from.empty()) throw ScriptEnded{};
  // handed_ counts keys from both queues but not those PollKey takes; the action runs before the
  // key leaves its queue.
  if (const auto action = actions_.find(++handed_); action != actions_.end()) action->second();
  const PcKey key = from.front();
  from.pop_front();
  return key;
}

std::optional<PcKey> ScriptTerminal::PollKey() {
  if (ahead_.empty()) return std::nullopt;
  const PcKey key = ahead_.front();
  ahead_.pop_front();
  return key;
}

}  // namespace quor::test
