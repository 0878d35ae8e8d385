// SPDX-License-Identifier: MIT
#pragma once
// The real program driven by a key script, with the virtual screen to look at.
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/editor.h"
#include "editor/quorlin.h"
#include "support/script_terminal.h"

namespace quor::test {

struct Outcome {
  bool ScriptRanOut = false;  // still running when the keys ran out
  bool Stopped = false;       // ended early through a ProgramStop
  int ExitCode = 0;
  std::string Report;         // the stop's report, as UTF-8
  std::string Detail;         // what standard error gets in its place, when not empty
};

class Session {
 public:
  explicit Session(std::string_view keys = "");

  // Runs start-up, the command loop and shut-down with this argument.
  Outcome Run(const std::string& argument);

  // Sets up the comparison as `quor -c other argument` does before the screen
  // opens; gives the complaint that would stop it, empty when it is set up.
  std::string CompareWith(const std::string& other, const std::string& argument = "");

  // A screen row (1..25) as UTF-8 glyphs; columns from..to (1-based, inclusive).
  std::string Row(int row, int from = 1, int to = 80) const;
  uint8_t Attr(int column, int row) const { return Con.CellAt(column, row).Attr; }
  uint8_t Code(int column, int row) const { return Con.CellAt(column, row).Code; }
  std::string Screen() const;  // all 25 rows, one per line

  ScriptTerminal Term;
  Console Con;
  Quorlin Q;
  Editor& Ed = Q.Ed;
};

}  // namespace quor::test
