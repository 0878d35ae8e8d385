#include "pagefile/save_offer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/stop.h"
#include "pagefile/page_access.h"
#include "screen/prompt_line.h"

namespace quor {
namespace {

constexpr std::string_view kShrunk = "The file has shrunk on disk, so nothing was written.";
constexpr std::string_view kGone = "The file is no longer at its path, so nothing was written.";
constexpr std::string_view kChanged = "The page was changed on disk, so nothing was written.";

SaveOutcome Refuse(EditorState& s, std::string_view why) {
  s.Notice = why;
  // The edits stay, exactly as after ESC at the question.
  s.InputAborted = true;
  return SaveOutcome::kRefused;
}

// Only the page's bytes that belong to the file are written, so the file is never
// longer than it was, not even for a moment, and never needs cutting back. Another
// program may have cut, moved or rewritten the file since the page was loaded: it
// is looked at once more just before the write.
SaveOutcome SavePage(Editor& ed) {
  auto& s = ed.State;
  const int count = s.PageLength;
  int64_t length = 0;
  int error = ed.File.Length(length);
  if (error != 0) RuntimeErrorStop(ed.Con, error, "length of the file");
  if (length < s.LoadedPage * PAGE_SIZE + count) return Refuse(s, kShrunk);

  bool atPath = false;
  error = ed.File.IsAt(s.FileName, atPath);
  if (error != 0) RuntimeErrorStop(ed.Con, error, "status of the file");
  if (!atPath) return Refuse(s, kGone);

  Page onDisk{};
  int got = 0;
  error = ed.File.ReadPage(s.LoadedPage, onDisk, count, got);
  if (error != 0) RuntimeErrorStop(ed.Con, error, PagePlace("read", s.LoadedPage));
  if (got < count) return Refuse(s, kShrunk);
  if (!std::equal(onDisk.begin(), onDisk.begin() + count, s.DiskPage.begin()) &&
      !IsYes(PromptInput(ed, 15, "\aThe page was changed on disk. Overwrite it? Y/N:", "", 1))) {
    return Refuse(s, kChanged);
  }

  error = ed.File.WritePage(s.LoadedPage, s.PageBuffer, count);
  if (error != 0) RuntimeErrorStop(ed.Con, error, PagePlace("write", s.LoadedPage));
  error = ed.File.Sync();
  if (error != 0) RuntimeErrorStop(ed.Con, error, PagePlace("sync", s.LoadedPage));
  return SaveOutcome::kGoOn;
}

}  // namespace

bool PageChanged(const EditorState& s) { return s.PageBuffer != s.DiskPage; }

SaveOutcome OfferSave(Editor& ed) {
  if (!PageChanged(ed.State)) return SaveOutcome::kGoOn;
  if (IsYes(PromptInput(ed, 15, "\aSave changes? Y/N:", "", 1))) return SavePage(ed);
  return ed.State.InputAborted ? SaveOutcome::kCancelled : SaveOutcome::kGoOn;
}

}  // namespace quor
