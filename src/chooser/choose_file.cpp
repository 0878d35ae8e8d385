#include "chooser/choose_file.h"

#include "chooser/path_expand.h"

namespace quor {

std::string ChooseFile(Console& con, const std::string& argument) {
  (void)con;  // the directory browser draws on it
  if (argument.empty()) return "";
  return ExpandPath(argument, CurrentDirectory());
}

}  // namespace quor
