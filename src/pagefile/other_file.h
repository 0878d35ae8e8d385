// SPDX-License-Identifier: MIT
#pragma once
// The file compared against (--compare): opened for reading only before the
// screen opens, and read a page at a time beside the edited file.
#include <cstdint>
#include <string>

#include "core/editor.h"

namespace quor {

// Opens name for reading, a regular file or a block device, and gives its length.
// Returns what to tell the user when it cannot be compared with: it cannot be
// opened, or the command-line argument names that very file (the same inode, or
// the same block device). Empty when it opened; an argument that names nothing
// to look at yet (a pattern, a directory) is checked once the file is chosen.
std::string OpenOtherFile(const std::string& name, const std::string& argument, PageFile& other, int64_t& size);

// Takes the opened other file into the editor: from here on every page loaded
// brings the other file's bytes at the same offsets.
void StartComparing(Editor& ed, PageFile other, const std::string& name, int64_t size);

// Ends the program with "... are the same file" when the edited file, as opened,
// is the other file: a file chosen in the browser is known only now.
void RefuseTheSameFile(Editor& ed);

// Reads the other file's bytes at the offsets of page into OtherPage. A read
// that fails stops the program.
void LoadOtherPage(Editor& ed, int64_t page);

}  // namespace quor
