// SPDX-License-Identifier: MIT
// --revert: the saves to undo are all checked first, then each undo is
// journalled before its page is written, as a save is, and written only after
// the last look under the file's write turn.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "features/journal/journal_commands.h"
#include "features/journal/journalled_write.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

const std::string kUnchanged = ", so nothing was changed.\n";

// One undo as the checks planned it: the page's bytes before it and after it.
struct Undo {
  const JournalRecord* Save;
  int64_t PageNumber;
  int Count;
  int64_t Length;  // the file's, at the check
  Page Before;
  Page After;
};

std::string Which(const JournalRecord& save) { return "quor: cannot undo #" + std::to_string(save.Sequence) + ": "; }

std::string Changed(const JournalRecord& save) {
  return "the bytes at " + OffsetText(save.Offset) + " are no longer those it wrote (another program has changed them)";
}

// The newest count saves made in the editor that are not undone yet, newest first.
std::vector<const JournalRecord*> OpenSaves(const SavedChanges& changes, int count) {
  std::vector<const JournalRecord*> saves;
  const auto& records = changes.Journal.Records;
  for (size_t i = records.size(); i-- > 0 && saves.size() < static_cast<size_t>(count);) {
    if (records[i].What == JournalRecord::Kind::kSave && !changes.Fates[i].Undone()) saves.push_back(&records[i]);
  }
  return saves;
}

// Plans the undo of every save, newest first, on the pages as the undos before
// it leave them; refuses with why one of them cannot be undone.
Refusal Plan(const std::string& path, const SavedChanges& changes, const std::vector<const JournalRecord*>& saves,
             std::vector<Undo>& plan) {
  std::map<int64_t, std::pair<Page, int64_t>> pages;  // as they will be, and the file's length
  for (const JournalRecord* save : saves) {
    const std::string which = Which(*save);
    // A file put in its place, even with the same bytes, is not the one that was saved.
    const FileIdentity& now = changes.Identity;
    if (!now.BlockDevice && (save->Device != now.Device || save->Inode != now.Inode)) {
      return which + PathText(path) + " is not the file it was saved to (another file, or a copy, took its place)" +
             kUnchanged;
    }
    Undo undo{save, save->Offset / PAGE_SIZE, static_cast<int>(save->After.size()), 0, {}, {}};
    auto page = pages.find(undo.PageNumber);
    if (page == pages.end()) {
      Page onDisk{};
      const PageLook look = LookBeforeWrite(changes.File, path, undo.PageNumber, undo.Count, onDisk);
      if (look.Error != 0) return which + look.Place + ": " + std::strerror(look.Error) + kUnchanged;
      if (look.What == PageLook::Found::kShrunk) return which + "the file no longer covers the page" + kUnchanged;
      if (look.What == PageLook::Found::kGone) return which + "the file is no longer at its path" + kUnchanged;
      page = pages.emplace(undo.PageNumber, std::pair{onDisk, look.Length}).first;
    }
    auto& [bytes, length] = page->second;
    if (!std::equal(save->After.begin(), save->After.end(), bytes.begin())) return which + Changed(*save) + kUnchanged;
    undo.Length = length;
    undo.Before = bytes;
    std::copy(save->Before.begin(), save->Before.end(), bytes.begin());
    undo.After = bytes;
    plan.push_back(undo);
  }
  return std::nullopt;
}

// Records and writes one planned undo; refuses with why it was not made.
Refusal Write(const std::string& path, const SavedChanges& changes, const Undo& undo, bool first,
              std::ostream& out) {
  const JournalRecord& save = *undo.Save;
  const std::string which = Which(save);
  const std::string unchanged = first ? kUnchanged : ", so nothing more was changed.\n";
  const auto count = static_cast<size_t>(undo.Count);
  JournalRecord record = RecordOfWrite(changes.File, save.Path, undo.PageNumber * PAGE_SIZE, undo.Length,
                                       std::span(undo.Before.data(), count), std::span(undo.After.data(), count));
  record.What = JournalRecord::Kind::kUndo;
  record.Refers = save.Sequence;
  if (const Refusal problem = AppendRecord(record)) {
    return which + "no journal can be kept (" + *problem + ")" + unchanged;
  }
  using Outcome = WriteResult::Outcome;
  const WriteResult done =
      WriteAfterRecord(changes.File, path, undo.PageNumber, undo.Count, undo.Before, undo.After, record);
  switch (done.What) {
    case Outcome::kWritten: break;
    case Outcome::kChanged: return which + Changed(save) + unchanged;
    case Outcome::kShrunk: return which + "the file no longer covers the page" + unchanged;
    case Outcome::kGone: return which + "the file is no longer at its path" + unchanged;
    case Outcome::kFailed:
      return which + done.Place + ": " + std::strerror(done.Error) + (done.OldBytesBack ? unchanged : ".\n");
  }
  out << "Undid #" << save.Sequence << " of " << TimeText(save) << " at " << OffsetText(save.Offset) << ": "
      << ChangeText(save.Offset, save.After, save.Before) << " (journalled as #" << record.Sequence << ")\n";
  return std::nullopt;
}

std::string Saves(size_t count) { return std::to_string(count) + (count == 1 ? " save" : " saves"); }

}  // namespace

int RevertSaves(const std::string& path, int count, std::ostream& out, std::ostream& err) {
  SavedChanges changes;
  LoadSavedChanges(path, PageFile::Access::kReadWrite, changes);
  const auto refused = [&err](const std::string& why) {
    err << why;
    return 1;
  };
  if (const Refusal refusal = JournalRefusal(path, changes)) return refused(*refusal);
  if (!changes.Journal.Found) return refused("quor: " + PathText(path) + " has no journal: no save to undo.\n");
  const std::vector<const JournalRecord*> saves = OpenSaves(changes, count);
  if (saves.empty()) return refused("quor: no save of " + PathText(path) + " is left to undo.\n");
  // All or nothing: fewer saves than asked for is no partial undo.
  if (saves.size() < static_cast<size_t>(count)) {
    return refused("quor: only " + Saves(saves.size()) + " of " + PathText(path) +
                   (saves.size() == 1 ? " is" : " are") + " left to undo, not " + std::to_string(count) + kUnchanged);
  }
  if (changes.OpenError != 0) {
    return refused(Which(*saves.front()) + "cannot open " + PathText(path) + ": " + OpenErrorText(changes.OpenError) +
                   ".\n");
  }
  std::vector<Undo> plan;
  if (const Refusal why = Plan(path, changes, saves, plan)) return refused(*why);
  for (size_t k = 0; k < plan.size(); ++k) {
    if (const Refusal why = Write(path, changes, plan[k], k == 0, out)) return refused(*why);
  }
  return 0;
}

}  // namespace quor
