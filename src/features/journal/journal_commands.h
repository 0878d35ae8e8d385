// SPDX-License-Identifier: MIT
#pragma once
// The commands on a file's journal, for the command line: they need no terminal.
// Each writes what it has to say on out and err and returns the exit code.
#include <ostream>
#include <string>

namespace quor {

// The saved changes to the file at path, newest first, one line each.
int PrintHistory(const std::string& path, std::ostream& out, std::ostream& err);

// Undoes the newest count saves made in the editor that are not undone yet,
// newest first, each after the checks of a save; stops at the first refusal.
int RevertSaves(const std::string& path, int count, std::ostream& out, std::ostream& err);

// The net change the journal records, as lines that `xxd -r` applies.
int PrintPatch(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace quor
