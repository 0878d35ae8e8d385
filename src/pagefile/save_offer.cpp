#include "pagefile/save_offer.h"

#include <string>

#include "console/stop.h"
#include "pagefile/page_access.h"
#include "screen/prompt_line.h"

namespace quor {
namespace {

// Only the page's bytes that belong to the file are written, so the file is never
// longer than it was, not even for a moment, and never needs cutting back.
void SavePage(Editor& ed) {
  const auto& s = ed.State;
  const std::string page = std::to_string(s.LoadedPage);
  int error = ed.File.WritePage(s.LoadedPage, s.PageBuffer, PageLengthOf(s.FileSize, s.LoadedPage));
  if (error != 0) RuntimeErrorStop(ed.Con, error, "write of page " + page);
  error = ed.File.Sync();
  if (error != 0) RuntimeErrorStop(ed.Con, error, "sync of page " + page);
}

}  // namespace

bool PageChanged(const EditorState& s) { return s.PageBuffer != s.DiskPage; }

bool OfferSave(Editor& ed) {
  if (!PageChanged(ed.State)) return true;
  if (IsYes(PromptInput(ed, 15, "\aSave changes? Y/N:", "", 1))) {
    SavePage(ed);
    return true;
  }
  return !ed.State.InputAborted;
}

}  // namespace quor
