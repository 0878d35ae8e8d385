// SPDX-License-Identifier: MIT
#include "editor/journal_command.h"

#include "chooser/path_expand.h"
#include "editor/patch_command.h"
#include "features/journal/journal_commands.h"
#include "features/places/marker_listing.h"

namespace quor {

int RunJournalCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // The journal and the markers belong to the path the editor opens, so the
  // name is made absolute the same way.
  const std::string directory = line.Argument.front() == '/' ? "/" : CurrentDirectory();
  if (directory.empty()) {
    err << "quor: the current directory cannot be read, so a relative name means nothing\n";
    return 1;
  }
  const std::string path = ExpandPath(line.Argument, directory);
  switch (line.Do) {
    case CommandLine::Action::kHistory: return PrintHistory(path, out, err);
    case CommandLine::Action::kRevert: return RevertSaves(path, line.RevertCount, out, err, line.Force);
    case CommandLine::Action::kMarkers: return PrintMarkers(path, out, err);
    case CommandLine::Action::kSet:
    case CommandLine::Action::kApply: return RunPatchCommand(line, path, out, err);
    default: return PrintPatch(path, line.Format, out, err);
  }
}

}  // namespace quor
