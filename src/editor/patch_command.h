// SPDX-License-Identifier: MIT
#pragma once
// --set and --apply: bytes written over the file at path without a terminal,
// all or nothing, after every --expect is met, as one journal entry.
#include <ostream>
#include <string>

#include "editor/command_line.h"

namespace quor {

// Returns the exit code: 0 written (or, with --dry-run, printed), 1 refused
// with nothing written (or cut short, as standard error says), 2 bad usage.
int RunPatchCommand(const CommandLine& line, const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace quor
