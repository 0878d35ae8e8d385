#pragma once
// What the chooser asks of the file system: the names of the current directory,
// all of them, in byte order, each with whether it is a directory.
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct DirectoryName {
  std::string Name;
  bool IsDirectory = false;  // after following links
};

class DirectoryReader {
 public:
  // Reads the whole current directory. What cannot be read is left out, but ".."
  // is always there, so that an unreadable directory can still be left.
  void ReadCurrent();
  const std::vector<DirectoryName>& Names() const { return names_; }
  // The current directory is the root of the tree, which has no parent to list.
  bool AtRoot() const { return atRoot_; }

 private:
  std::vector<DirectoryName> names_;
  bool atRoot_ = false;
};

// "*" and "?" as the shell matches them, case-sensitive, with names beginning
// with "." matched like any other; "*.*" matches every name.
bool MatchesPattern(const std::string& pattern, const std::string& name);

}  // namespace quor
