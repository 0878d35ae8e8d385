#include "chooser/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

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

void DirectoryReader::ReadCurrent() {
  names_.clear();
  atRoot_ = SameFile(".", "/");
  bool parentSeen = false;
  if (DIR* dir = ::opendir(".")) {
    // A failed read ends the listing with what was read so far.
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "..") parentSeen = true;
      names_.push_back({std::string(name), name == "." || name == ".." || IsDirectoryAt(dir, *entry)});
    }
    ::closedir(dir);
  }
  if (!parentSeen) names_.push_back({"..", true});
  std::sort(names_.begin(), names_.end(),
            [](const DirectoryName& a, const DirectoryName& b) { return a.Name < b.Name; });
}

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

}  // namespace quor
