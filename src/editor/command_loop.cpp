#include "editor/command_loop.h"

#include "pagefile/page_access.h"

namespace quor {

void CommandLoop(Editor& ed) {
  // Until the commands exist: show page 0 loaded and end at the first key.
  GoToPage(ed, ed.State.CurrentPage);
  ed.Con.ConsoleGetKey();
  ed.State.QuitRequested = true;
}

}  // namespace quor
