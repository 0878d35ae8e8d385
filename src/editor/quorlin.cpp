// SPDX-License-Identifier: MIT
#include "editor/quorlin.h"

#include "editor/design_commands.h"
#include "search/search_commands.h"

namespace quor {

// The help window's later pages show the lines in this order.
Quorlin::Quorlin(Console& con) : Ui(con), Ed(con, Ui) {
  Ed.Commands.Add(DesignCommands());
  Ed.Commands.Add(SearchCommands(), SearchHelpLines());
  Ed.Commands.Add({}, ConsoleKeysHelpLines());
  Install(Ed, Jumps);
  Install(Ed, Replacing);
  Install(Ed, Values);
  // Before the compare: while a block is shown, its extent takes the title bar.
  Install(Ed, Block);
  Install(Ed, Compare);
  Install(Ed, Saves);
  // Last: it fills only the part of row 25 that the others leave empty.
  Install(Ed, Device);
}

}  // namespace quor
