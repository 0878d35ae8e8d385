// SPDX-License-Identifier: MIT
#include "support/session.h"

#include <utility>

#include "core/cp437.h"
#include "core/stop.h"
#include "editor/startup.h"
#include "features/compare/other_file.h"

namespace quor::test {

// Runs the whole program on a scripted terminal and turns its way of ending into an Outcome. Term,
// Con and Q are built in that order, each on the one before. Run catches the end of the script and
// a ProgramStop, and lets other exceptions through; Row and Screen then read the console's cells
// back as text.
Session::Session(std::string_view keys) : Term(keys), Con(Term), Q(Con) {}

Outcome Session::Run(const std::string& argument) {
  Outcome outcome;
  try {
    RunQuorlin(Q, argument);
  } catch (const ScriptEnded&) {
    outcome.ScriptRanOut = true;
  } catch (const ProgramStop& stop) {
    outcome.Stopped = true;
    outcome.ExitCode = stop.ExitCode;
    outcome.Report = ScreenTextToUtf8(stop.Report);
    outcome.Detail = ScreenTextToUtf8(stop.Detail);
  }
  return outcome;
}

std::string Session::CompareWith(const std::string& other, const std::string& argument) {
  PageFile file;
  int64_t size = 0;
  const Refusal complaint = OpenOtherFile(other, argument, file, size);
  // Start takes over the opened file, so it is only called when there is no complaint.
  if (!complaint) Q.Compare.Start(std::move(file), other, size);
  return complaint ? ScreenTextToUtf8(*complaint) : "";
}

std::string Session::Row(int row, int from, int to) const {
  std::string text;
  for (int column = from; column <= to; ++column) {
    AppendUtf8(text, Cp437ToUnicode(Con.CellAt(column, row).Code));
  }
  return text;
}

std::string Session::Screen() const {
  std::string text;
  for (int row = 1; row <= kScreenHeight; ++row) text += Row(row) + "\n";
  return text;
}

}  // namespace quor::test
