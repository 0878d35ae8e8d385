// SPDX-License-Identifier: MIT
#pragma once
// --markers: a file's markers for scripts, without a terminal.
#include <ostream>
#include <string>

namespace quor {

// One line for each marker of the file at path, by number, its fields apart
// by tabs: the number, the offset ("0x1234"), the bytes there ("4D 5A ..." or
// "past the end") and the note. Returns the exit code: 0, or 1 where the file
// cannot be opened or its markers cannot be read, and err says why.
int PrintMarkers(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace quor
