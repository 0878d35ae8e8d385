// SPDX-License-Identifier: MIT
#include "chooser/choose_file.h"

#include <unistd.h>

#include <cerrno>

#include "chooser/browser_keys.h"
#include "chooser/browser_view.h"
#include "chooser/chooser_state.h"
#include "chooser/path_expand.h"
#include "core/cp437.h"
#include "core/stop.h"

namespace quor {
namespace {

// Puts the directory of the call back on every way out, errors included.
class DirectoryRestore {
 public:
  explicit DirectoryRestore(const std::string& directory) : directory_(directory) {}
  ~DirectoryRestore() { Restore(); }
  DirectoryRestore(const DirectoryRestore&) = delete;
  DirectoryRestore& operator=(const DirectoryRestore&) = delete;

  void Restore() {
    if (done_) return;
    done_ = true;
    if (!directory_.empty() && ::chdir(directory_.c_str()) != 0) {
      // A directory that has gone cannot be restored; nothing depends on it.
    }
  }

 private:
  const std::string& directory_;
  bool done_ = false;
};

// The directory as the system reports it; without it no path can be made absolute.
std::string CurrentDirectoryOrStop() {
  errno = 0;
  std::string directory = CurrentDirectory();
  if (directory.empty()) RuntimeErrorStop(errno != 0 ? errno : ENOENT, "reading of the current directory");
  return directory;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

void SelectFirstOrReselected(Chooser& c) {
  c.SelectedEntry = 1;
  c.ViewStart = 0;
  if (c.ReselectEntry.empty()) return;
  c.SelectedEntry = c.List.EntryCount();
  for (int64_t n = 1; n <= c.List.EntryCount(); ++n) {
    if (c.List.Entry(n).View() == c.ReselectEntry) {
      c.SelectedEntry = n;
      break;
    }
  }
}

void RunListingCycles(Chooser& c) {
  do {
    c.Rescan = false;
    c.LoopEnded = false;
    c.RedrawCells = true;
    DrawFrame(c.Con);
    c.BrowseDir = CurrentDirectoryOrStop();
    // A large or slow directory takes a while: the new box and path are on the
    // terminal meanwhile, not the listing that is being left.
    DrawPath(c.Con, c.BrowseDir, kReadingLabel);
    c.Con.PresentNow();
    ListDirectory(c.List, c.NamePattern);
    DrawPath(c.Con, c.BrowseDir);
    SelectFirstOrReselected(c);
    RunKeyLoop(c);
  } while (c.Rescan);
}

}  // namespace

std::string ChooseFile(Console& con, const std::string& argument) {
  Chooser c(con);
  c.NamePattern = argument;
  c.SavedDir = CurrentDirectory();
  DirectoryRestore restore(c.SavedDir);
  // A relative name needs the current directory; guessing one could open another file.
  if (c.SavedDir.empty() && (c.NamePattern.empty() || c.NamePattern.front() != '/')) {
    c.SavedDir = CurrentDirectoryOrStop();
  }
  if (c.NamePattern.empty()) c.NamePattern = c.SavedDir;

  // The directory test; a failure only means the argument is not a directory.
  if (::chdir(c.NamePattern.c_str()) == 0) c.NamePattern.push_back('/');
  std::string expanded = ExpandPath(c.NamePattern, c.SavedDir);
  if (c.NamePattern.back() == '/' && expanded.back() != '/') expanded.push_back('/');

  const size_t split = expanded.rfind('/') + 1;
  c.BrowseDir = expanded.substr(0, split);
  c.NamePattern = expanded.substr(split);
  if (c.NamePattern.empty()) c.NamePattern = "*.*";

  if (!HasWildcard(c.NamePattern)) {
    c.ChooserResult = c.BrowseDir + c.NamePattern;
  } else {
    if (c.BrowseDir.size() > 1) c.BrowseDir.pop_back();
    if (::chdir(c.BrowseDir.c_str()) != 0) {
      RuntimeErrorStop(errno, "change to directory " + ToScreenText(c.BrowseDir));
    }
    RunListingCycles(c);
  }

  restore.Restore();
  con.TextAttr = 7;
  con.ConsoleClear();
  return c.ChooserResult;
}

}  // namespace quor
