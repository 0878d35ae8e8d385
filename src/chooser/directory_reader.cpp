// SPDX-License-Identifier: MIT
#include "chooser/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

namespace quor {
namespace {

bool SameFile(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool IsDirectoryAt(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  // A link counts as what it points to; a broken link is a file.
  struct stat st {};
  return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void ReadCurrentDirectory(const NameVisitor& found) {
  const bool atRoot = SameFile(".", "/");
  bool parentSeen = false;
  if (const std::unique_ptr<DIR, int (*)(DIR*)> open(::opendir("."), ::closedir); open) {
    DIR* dir = open.get();
    // A failed read ends the listing with what was read so far.
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == ".") continue;
      if (name == "..") {
        parentSeen = true;
        if (!atRoot) found(entry->d_name, true);
        continue;
      }
      found(entry->d_name, IsDirectoryAt(dir, *entry));
    }
  }
  if (!parentSeen && !atRoot) found("..", true);
}

bool MatchesPattern(const std::string& pattern, const char* name) {
  if (pattern == "*.*") return true;
  return ::fnmatch(pattern.c_str(), name, 0) == 0;
}

}  // namespace quor
