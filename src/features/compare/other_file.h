// SPDX-License-Identifier: MIT
#pragma once
// The file compared against (--compare): opened for reading only before the
// screen opens, and read a page at a time beside the edited file, as it is now.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "core/refusal.h"

namespace quor {

// Opens name for reading, a regular file or a block device, and gives its length.
// Refuses, with what to tell the user, when it cannot be compared with: it
// cannot be opened, or the command-line argument names that very file (the same
// inode, or the same block device). An argument that names nothing to look at
// yet (a pattern, a directory) is checked once the file is chosen.
Refusal OpenOtherFile(const std::string& name, const std::string& argument, PageFile& other, int64_t& size);

// What the title bar says before the compared file's name: "against ", after
// "VIEW ONLY - " in view-only mode.
std::string_view AgainstLabel(bool readOnly);

class OtherFile {
 public:
  OtherFile(PageFile file, std::string name, int64_t size);

  const PageFile& File() const { return file_; }
  const std::string& Name() const { return name_; }
  // Its length when it was last looked at.
  int64_t Size() const { return size_; }
  // Its bytes at the offsets of the page in memory, of which it has Length();
  // a byte of the page past them differs.
  const Page& PageBytes() const { return page_; }
  int16_t Length() const { return length_; }

  // Its name as the title bar shows it, cut to its room there.
  std::string ShownName(bool readOnly) const;

  // Ends the program with "... are the same file" when the edited file, as
  // opened, is this one: a file chosen in the browser is known only now.
  void RefuseTheSameFile(const Editor& ed) const;

  // Looks at it as the edited file is looked at before a save: its length, and
  // whether its name still names the file open. Another program may cut, grow
  // or replace it at any time; it is taken as it is now (a file now at its name
  // is opened in its place), and news gets what row 23 is to say of the change
  // (left as it is when there is none to say). Where nothing can be opened at
  // the name, the file open is kept, and that is news only the first time.
  // True when it is another file now, or has another length.
  bool LookAt(Editor& ed, std::string& news);

  // Row 23 says the news at the next redraw or, when a notice of the edited
  // file has the row, at the next look. Nothing when news is empty.
  void Say(Editor& ed, std::string news);

  // Reads its bytes at the offsets of page. A read that fails stops the program.
  void ReadPage(int64_t page);

  // A page load's part: looks at it, says what changed, and reads the page's bytes.
  void Load(Editor& ed, int64_t page);

 private:
  PageFile file_;
  std::string name_;
  int64_t size_;
  Page page_{};
  int16_t length_ = 0;
  // What keeps the name from being opened again, as last said on row 23, so
  // that it is said once; and news of the file that row 23 had no room for yet.
  std::string trouble_;
  std::string news_;
};

}  // namespace quor
