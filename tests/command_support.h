// SPDX-License-Identifier: MIT
#pragma once
// quor's commands without a terminal run in this process as main runs them:
// the command line parsed, bad usage reported as main reports it.
#include <sstream>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/journal_command.h"
#include "journal_support.h"

namespace quor::test {

inline Printed Quor(std::vector<std::string> args) {
  args.insert(args.begin(), "quor");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const CommandLine line = ParseCommandLine(static_cast<int>(args.size()), argv.data());
  if (line.Do == CommandLine::Action::kBadUsage) return {kBadUsageExitCode, "", line.Error + "\n"};
  std::ostringstream out, err;
  const int code = RunJournalCommand(line, out, err);
  return {code, WithoutTimes(out.str()), err.str()};
}

}  // namespace quor::test
