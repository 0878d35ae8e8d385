// SPDX-License-Identifier: MIT
#pragma once
// The commands on a file's journal, for the command line: they need no terminal.
// Each writes what it has to say on out and err and returns the exit code.
#include <ostream>
#include <string>

#include "patchfile/patch_kind.h"

namespace quor {

// The saved changes to the file at path, newest first, one line each.
int PrintHistory(const std::string& path, std::ostream& out, std::ostream& err);

// Undoes the newest count saves made in the editor that are not undone yet,
// newest first, each after the checks of a save; stops at the first refusal.
// On a block device that is mounted or in use it refuses unless forced.
int RevertSaves(const std::string& path, int count, std::ostream& out, std::ostream& err, bool force = false);

// The net change the journal records, as lines that `xxd -r` applies.
int PrintPatch(const std::string& path, std::ostream& out, std::ostream& err);
// The same in the form asked for: xxd lines, an IPS or a BPS patch.
int PrintPatch(const std::string& path, PatchKind form, std::ostream& out, std::ostream& err);

}  // namespace quor
