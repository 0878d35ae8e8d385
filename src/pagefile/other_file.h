// SPDX-License-Identifier: MIT
#pragma once
// The file compared against (--compare): opened for reading only before the
// screen opens, and read a page at a time beside the edited file, as it is now.
#include <cstdint>
#include <string>

#include "core/editor.h"

namespace quor {

// What the title bar says before the compared file's name: "against ", after
// "VIEW ONLY - " in view-only mode.
std::string_view AgainstLabel(const EditorState& s);
// The compared file's name as the title bar shows it, cut to its room there.
std::string ComparedName(const EditorState& s);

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

// Looks at the other file as the edited file is looked at before a save: its
// length, and whether its name still names the file open. Another program may
// cut, grow or replace it at any time; it is taken as it is now (a file now at
// its name is opened in its place), and news gets what row 23 is to say of the
// change (left as it is when there is none to say). Where nothing can be opened
// at the name, the file open is kept, and that is news only the first time.
// True when the file compared with is another one now, or has another length.
bool LookAtOtherFile(Editor& ed, std::string& news);

// Row 23 says the news at the next redraw or, when a notice of the edited file
// has the row, at the next look. Nothing when news is empty.
void SayOfOtherFile(Editor& ed, std::string news);

// Reads the other file's bytes at the offsets of page into OtherPage. A read
// that fails stops the program.
void ReadOtherPage(Editor& ed, int64_t page);

// A page load's part: looks at the other file, says what changed, and reads the page's bytes.
void LoadOtherPage(Editor& ed, int64_t page);

}  // namespace quor
