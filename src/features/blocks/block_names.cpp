// SPDX-License-Identifier: MIT
#include "features/blocks/block_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "chooser/choose_file.h"
#include "chooser/path_expand.h"
#include "core/cp437.h"
#include "core/text.h"
#include "screen/frame.h"

namespace quor {
namespace {

// ~ and ~user at the start of a name, as the shell expands them; none for a
// user the system does not know, whose ~ stays as typed.
std::string WithHome(const std::string& name) {
  if (name.empty() || name[0] != '~') return name;
  const size_t slash = name.find('/');
  const std::string user = name.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  const std::string rest = slash == std::string::npos ? "" : name.substr(slash);
  if (user.empty()) {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home + rest;
  }
  const passwd* entry = user.empty() ? ::getpwuid(::geteuid()) : ::getpwnam(user.c_str());
  if (entry == nullptr || entry->pw_dir == nullptr) return name;
  return entry->pw_dir + rest;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> PathOfTypedName(Editor& ed, const std::string& typed) {
  const std::string name = WithHome(ScreenTextToUtf8(typed));
  const std::string here = CurrentDirectory();
  if (here.empty() && (name.empty() || name[0] != '/')) {
    ed.Ui.Notice("The current directory cannot be read, so a relative name means nothing");
    return std::nullopt;
  }
  const bool pattern = name.find_first_of("*?") != std::string::npos;
  if (!name.empty() && !pattern && !IsFolder(name)) return ExpandPath(name, here);
  // The browser ends the program where it cannot list the folder it is sent to.
  const std::string full = ExpandPath(name.empty() ? "." : name, here);
  const std::string folder = pattern ? full.substr(0, full.rfind('/') + 1) : full;
  if (!IsFolder(folder)) {
    ed.Ui.Notice("No such folder: " + ToScreenText(folder).substr(0, 60));
    return std::nullopt;
  }
  std::string chosen = ChooseFile(ed.Con, name);
  DrawScreen(ed);
  ed.State.Redraw = true;
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

}  // namespace quor
