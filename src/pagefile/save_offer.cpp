#include "pagefile/save_offer.h"

#include <algorithm>
#include <optional>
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

// Whether the file, as it is now, still takes the page: it covers the page, it
// is still at its path, and onDisk gets the page's bytes there. Otherwise the
// notice that says why not.
std::optional<std::string_view> LookAtFile(Editor& ed, Page& onDisk) {
  const auto& s = ed.State;
  const int count = s.PageLength;
  int64_t length = 0;
  int error = ed.File.Length(length);
  if (error != 0) RuntimeErrorStop(ed.Con, error, "length of the file");
  if (length < s.LoadedPage * PAGE_SIZE + count) return kShrunk;

  bool atPath = false;
  error = ed.File.IsAt(s.FileName, atPath);
  if (error != 0) RuntimeErrorStop(ed.Con, error, "status of the file");
  if (!atPath) return kGone;

  int got = 0;
  error = ed.File.ReadPage(s.LoadedPage, onDisk, count, got);
  if (error != 0) RuntimeErrorStop(ed.Con, error, PagePlace("read", s.LoadedPage));
  if (got < count) return kShrunk;
  return std::nullopt;
}

// A write that failed after storing part of the page would leave it half new,
// half old: the old bytes go back over that part first, once, and the report
// says whether the page is whole again.
[[noreturn]] void WriteFailed(Editor& ed, int error, const Page& old, int stored) {
  const int64_t page = ed.State.LoadedPage;
  std::string place = PagePlace("write", page);
  if (stored > 0) {
    int restored = 0;
    const bool whole = ed.File.WritePage(page, old, stored, restored) == 0 && ed.File.Sync() == 0;
    place += whole ? "; its old bytes are back" : "; " + std::to_string(stored) + " of its bytes are new";
  }
  RuntimeErrorStop(ed.Con, error, place);
}

// Only the page's bytes that belong to the file are written, so the file is never
// longer than it was, not even for a moment, and never needs cutting back. Another
// program may cut, move or rewrite the file at any time, also while a question is
// open: the file is looked at again after every answer, and only a look with
// nothing left to ask leads to the write.
SaveOutcome SavePage(Editor& ed) {
  auto& s = ed.State;
  const auto count = static_cast<size_t>(s.PageLength);
  const auto same = [count](const Page& a, const Page& b) { return std::equal(a.begin(), a.begin() + count, b.begin()); };
  // The bytes on disk that the user has agreed to overwrite; others are asked about anew.
  std::optional<Page> agreed;
  Page onDisk{};
  for (;;) {
    if (const auto refusal = LookAtFile(ed, onDisk)) return Refuse(s, *refusal);
    if (same(onDisk, s.DiskPage) || (agreed && same(onDisk, *agreed))) break;
    if (!IsYes(PromptInput(ed, 15, "\aThe page was changed on disk. Overwrite it? Y/N:", "", 1))) {
      return Refuse(s, kChanged);
    }
    agreed = onDisk;
  }

  int stored = 0;
  int error = ed.File.WritePage(s.LoadedPage, s.PageBuffer, s.PageLength, stored);
  if (error != 0) WriteFailed(ed, error, onDisk, stored);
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
