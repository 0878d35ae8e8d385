// SPDX-License-Identifier: MIT
#include "editor/quorlin.h"

#include "editor/design_commands.h"
#include "editor/more_commands.h"
#include "search/search_commands.h"

namespace quor {

// The rows in the order the help window's later pages show their lines.
Quorlin::Quorlin(Console& con) : Ui(con), Ed(con, Ui) {
  CommandTable& table = Ed.Commands;
  table.Add(DesignCommands());
  table.Add(SearchCommands(), SearchHelpLines());
  Install(Ed, Jumps);
  table.Add({}, ConsoleKeysHelpLines());
  Install(Ed, Values);
  table.Add(CompareCommands(), CompareHelpLines());
  Install(Ed, Compare);
  Install(Ed, Saves);
}

}  // namespace quor
