// SPDX-License-Identifier: MIT
#pragma once
// The one place that talks to the real terminal: shows the virtual screen through
// ncursesw and turns what the terminal sends into PC key codes.
#include <memory>
#include <string>

#include "console/terminal.h"

namespace quor {

class CursesTerminal : public Terminal {
 public:
  // Takes over the terminal on standard input and output (alternate screen, raw
  // keys, colours). Gives nullptr and a one-line reason when it cannot.
  static std::unique_ptr<CursesTerminal> Open(std::string& error);
  ~CursesTerminal() override;

  // Gives the terminal back as it was; safe to call more than once.
  void Restore();

  void Present(const ScreenCells& cells, RowMarks changedRows, int cursorColumn, int cursorRow) override;
  std::optional<PcKey> WaitKey() override;
  std::optional<PcKey> PollKey() override;
  void Beep() override;

 private:
  CursesTerminal();
  std::optional<PcKey> ReadKey(int waitMs);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quor
