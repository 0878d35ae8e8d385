// SPDX-License-Identifier: MIT
#pragma once
// How much memory the process holds, and a terminal that notes the most it held
// while the program worked (each look for typed keys during long work).
#include <algorithm>
#include <cstdint>
#include <optional>

#include "support/script_terminal.h"

namespace quor::test {

// The process's resident memory in bytes.
int64_t ResidentBytes();

class MeasuringTerminal : public ScriptTerminal {
 public:
  using ScriptTerminal::ScriptTerminal;
  std::optional<PcKey> PollKey() override {
    during = std::max(during, ResidentBytes());
    return ScriptTerminal::PollKey();
  }
  int64_t during = 0;
};

}  // namespace quor::test
