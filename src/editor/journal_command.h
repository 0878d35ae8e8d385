// SPDX-License-Identifier: MIT
#pragma once
// --history, --revert and --patch: the journal of the file that the editor
// would open by the same name, and --markers its markers, without a terminal.
#include <ostream>

#include "editor/command_line.h"

namespace quor {

// Returns the exit code.
int RunJournalCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace quor
