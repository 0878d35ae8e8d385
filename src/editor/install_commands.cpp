// SPDX-License-Identifier: MIT
#include "editor/install_commands.h"

#include "editor/design_commands.h"
#include "editor/more_commands.h"
#include "search/search_commands.h"

namespace quor {

// Gathers the command rows into ed.Commands group by group; the design's keys come without help
// lines here, and the console's keys bring help lines without commands.
void InstallCommands(Editor& ed) {
  CommandTable& table = ed.Commands;
  table.Add(DesignCommands());
  table.Add(SearchCommands(), SearchHelpLines());
  table.Add(PlacesCommands(), PlacesHelpLines());
  table.Add({}, ConsoleKeysHelpLines());
  table.Add(InspectorCommands(), InspectorHelpLines());
  table.Add(CompareCommands(), CompareHelpLines());
}

}  // namespace quor
