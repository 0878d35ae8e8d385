// SPDX-License-Identifier: MIT
#include "pagefile/save_offer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/cp437.h"
#include "core/stop.h"
#include "journal/journal_store.h"
#include "journal/journalled_write.h"
#include "journal/saved_changes.h"
#include "pagefile/page_access.h"

namespace quor {
namespace {

constexpr std::string_view kShrunk = "The file has shrunk on disk, so nothing was written.";
constexpr std::string_view kGone = "The file is no longer at its path, so nothing was written.";
constexpr std::string_view kChanged = "The page was changed on disk, so nothing was written.";
constexpr std::string_view kNoJournal = "No journal could be kept, so nothing was written.";
// The reason must leave the question and its answer on row 23.
constexpr size_t kReasonWidth = 31;

SaveOutcome RefuseSave(Editor& ed, std::string_view why) {
  ed.Ui.Notice(std::string(why));
  // The edits stay, exactly as after ESC at the question.
  ed.State.InputAborted = true;
  return SaveOutcome::kRefused;
}

// Whether the file, as it is now, still takes the page: it covers the page, it
// is still at its path, and onDisk gets the page's bytes there. Otherwise the
// notice that says why not.
std::optional<std::string_view> LookAtFile(Editor& ed, Page& onDisk, int64_t& length) {
  const auto& s = ed.State;
  const PageLook look = LookBeforeWrite(ed.File, s.FileName, s.LoadedPage, s.PageLength, onDisk);
  if (look.Error != 0) RuntimeErrorStop(look.Error, look.Place);
  length = look.Length;
  if (look.What == PageLook::Found::kShrunk) return kShrunk;
  if (look.What == PageLook::Found::kGone) return kGone;
  return std::nullopt;
}

// The record of the write, durable in the file's journal before the page is
// written, so that --revert can put back what the page held on disk: the bytes
// of the last look, which are those the user agreed to write over. Empty, with
// problem set, when no journal can be kept.
std::optional<JournalRecord> Journalled(Editor& ed, const Page& onDisk, int64_t length, std::string& problem) {
  const auto& s = ed.State;
  JournalRecord record =
      RecordOfWrite(ed.File, s.JournalKey, s.LoadedPage, length, onDisk, s.PageBuffer, s.PageLength);
  problem = AppendRecord(record);
  if (problem.empty()) return record;
  return std::nullopt;
}

// A full file system is a condition the user can mend: the page, whose old
// bytes are back, and its edits stay. Anything else stops the program.
SaveOutcome Failed(Editor& ed, const JournalledWrite& write) {
  if (write.OldBytesBack && (write.Error == ENOSPC || write.Error == EDQUOT)) {
    return RefuseSave(ed, "Could not save page " + std::to_string(ed.State.LoadedPage) + ": " +
                                ToScreenText(std::strerror(write.Error)) + ". The changes are kept.");
  }
  RuntimeErrorStop(write.Error, write.Place);
}

// Only the page's bytes that belong to the file are written, so the file is never
// longer than it was, not even for a moment, and never needs cutting back. Another
// program may cut, move or rewrite the file at any time, also while a question is
// open or the journal is being written: the file is looked at after every answer,
// and the look that decides the write comes after the record is durable, under
// the file's write turn, immediately before the write.
SaveOutcome SavePage(Editor& ed) {
  auto& s = ed.State;
  const auto count = static_cast<size_t>(s.PageLength);
  const auto same = [count](const Page& a, const Page& b) { return std::equal(a.begin(), a.begin() + count, b.begin()); };
  // The bytes on disk that the user has agreed to overwrite; others are asked about anew.
  std::optional<Page> agreed;
  // Agreed to save without a journal: each pass still tries to keep one.
  bool withoutJournal = false;
  for (;;) {
    Page onDisk{};
    int64_t length = 0;
    if (const auto refusal = LookAtFile(ed, onDisk, length)) return RefuseSave(ed, *refusal);
    if (!same(onDisk, s.DiskPage) && !(agreed && same(onDisk, *agreed))) {
      if (ed.Ask("\aThe page was changed on disk. Overwrite it? Y/N:") != Answer::kYes) return RefuseSave(ed, kChanged);
      agreed = onDisk;
      continue;
    }
    std::optional<JournalRecord> record;
    if (!s.NoJournal) {
      std::string problem;
      record = Journalled(ed, onDisk, length, problem);
      if (!record && !withoutJournal) {
        const std::string reason = ToScreenText(problem).substr(0, kReasonWidth);
        if (ed.Ask("\aNo journal can be kept (" + reason + "). Save anyway? Y/N:") != Answer::kYes) {
          return RefuseSave(ed, kNoJournal);
        }
        withoutJournal = true;
        continue;
      }
    }
    using Outcome = JournalledWrite::Outcome;
    const JournalledWrite write = WriteAfterRecord(ed.File, s.FileName, s.LoadedPage, s.PageLength, onDisk,
                                                   s.PageBuffer, record ? &*record : nullptr);
    switch (write.What) {
      case Outcome::kWritten: return SaveOutcome::kGoOn;
      // Written meanwhile: the look at the top of the loop finds it and asks.
      case Outcome::kChanged: continue;
      case Outcome::kShrunk: return RefuseSave(ed, kShrunk);
      case Outcome::kGone: return RefuseSave(ed, kGone);
      case Outcome::kFailed: return Failed(ed, write);
    }
  }
}

}  // namespace

bool PageChanged(const EditorState& s) { return s.PageBuffer != s.DiskPage; }

SaveOutcome OfferSave(Editor& ed) {
  if (!PageChanged(ed.State)) return SaveOutcome::kGoOn;
  const Answer answer = ed.Ask("\aSave changes? Y/N:");
  if (answer == Answer::kYes) return SavePage(ed);
  return answer == Answer::kEscape ? SaveOutcome::kCancelled : SaveOutcome::kGoOn;
}

}  // namespace quor
