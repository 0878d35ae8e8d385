#include "screen/help_window.h"

#include "screen/help_text.h"
#include "screen/writers.h"

namespace quor {

void ShowHelp(Editor& ed) {
  Console& con = ed.Con;
  BlankBottomRow(con);
  con.TextAttr = 7;
  con.ConsoleSetWindow(8, 6, 66, 21);
  con.ConsoleClear();
  con.ConsoleWriteLine();
  con.ConsoleWriteLine();
  for (size_t k = 0; k < 5; ++k) WriteLine(con, kHelpLines[k]);
  con.ConsoleWriteLine();
  for (size_t k = 5; k < 8; ++k) WriteLine(con, kHelpLines[k]);
  con.ConsoleWriteLine();
  for (size_t k = 8; k < 10; ++k) WriteLine(con, kHelpLines[k]);
  // The last line end falls on the window's bottom row and scrolls it by one.
  con.ConsoleWriteLine();
  con.ConsoleWriteLine();
  // An extended key gives 0 and then its scan code: both belong to this wait.
  while (con.ConsoleGetKey() == 0) {
  }
  con.ConsoleSetWindow(1, 1, 80, 25);
}

}  // namespace quor
