// SPDX-License-Identifier: MIT
#pragma once
// What the chooser asks of the file system: the names of the current directory,
// each with whether it is a directory.
#include <functional>
#include <string>

namespace quor {

using NameVisitor = std::function<void(const char* name, bool isDirectory)>;

// Calls `found` once for each name of the current directory, in the order the
// system gives them, with whether it is a directory after following links. "."
// is left out, and ".." is given everywhere but at the root of the tree, even
// where the directory cannot be read, so that such a directory can be left.
// What cannot be read is left out.
void ReadCurrentDirectory(const NameVisitor& found);

// "*" and "?" as the shell matches them, case-sensitive, with names beginning
// with "." matched like any other; "*.*" matches every name.
bool MatchesPattern(const std::string& pattern, const char* name);

}  // namespace quor
