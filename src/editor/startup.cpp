// SPDX-License-Identifier: MIT
#include "editor/startup.h"

#include "chooser/choose_file.h"
#include "console/console.h"
#include "core/stop.h"
#include "editor/command_loop.h"
#include "features/compare/other_file.h"
#include "pagefile/page_access.h"
#include "screen/frame.h"

namespace quor {

namespace {

void Run(Quorlin& q, const std::string& argument) {
  Editor& ed = q.Ed;
  auto& s = ed.State;
  s.CurrentPage = 0;
  s.QuitRequested = false;
  s.KeyPending = false;
  s.FileName = argument;
  s.CursorColumn = 0;
  s.CursorRow = 0;
  s.PreviousColumn = 0;
  s.PreviousRow = 0;
  s.EditMode = kHexMode;
  s.SearchText.clear();
  s.AddressText.clear();
  s.LastValue = 0;
  s.PageBuffer = s.DiskPage;
  s.LoadedPage = -1;

  s.FileName = ChooseFile(ed.Con, s.FileName);
  if (s.FileName.empty()) FatalError("Usage: QUOR <filename>");
  OpenEditFile(ed, s.FileName);
  DrawScreen(ed);
  CommandLoop(q);
  while (!OfferLastSave(ed)) {
    // Nothing could be written: the user decides in the editor what becomes of the edits.
    s.QuitRequested = false;
    CommandLoop(q);
  }
  ed.Con.TextAttr = 7;
  ed.Con.ConsoleClear();
}

}  // namespace

void RunQuorlin(Quorlin& q, const std::string& argument) {
  try {
    Run(q, argument);
  } catch (const ProgramStop& stop) {
    // Nothing draws between the stop and here: the screen is as it was then.
    ShowStopMessage(q.Ed.Con, stop);
    throw;
  }
}

}  // namespace quor
