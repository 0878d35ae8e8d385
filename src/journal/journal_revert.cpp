// SPDX-License-Identifier: MIT
// --revert: a save undone after the checks of a save, and the undo journalled
// before the page is written, as a save is.
#include <algorithm>
#include <cstring>

#include "journal/journal_commands.h"
#include "journal/saved_changes.h"

namespace quor {
namespace {

// The newest save made in the editor that is not undone yet.
const JournalRecord* NewestOpenSave(const SavedChanges& changes, size_t& index) {
  const auto& records = changes.Journal.Records;
  // The test comes before the decrement, so an empty journal never enters the body. Fates runs
  // parallel to Records, and one index serves both.
  for (size_t i = records.size(); i-- > 0;) {
    if (records[i].What == JournalRecord::Kind::kSave && !changes.Fates[i].Undone()) {
      index = i;
      return &records[i];
    }
  }
  return nullptr;
}

// Undoes one save; returns "" or why it was refused, with nothing changed.
std::string RevertOne(const std::string& path, std::ostream& out) {
  SavedChanges changes;
  LoadSavedChanges(path, PageFile::Access::kReadWrite, changes);
  if (!changes.Journal.Problem.empty()) return JournalProblemText(path, changes.Journal);
  size_t index = 0;
  const JournalRecord* save = NewestOpenSave(changes, index);
  if (!changes.Journal.Found) return "quor: " + PathText(path) + " has no journal: no save to undo.\n";
  if (save == nullptr) return "quor: no save of " + PathText(path) + " is left to undo.\n";
  const std::string which = "quor: cannot undo #" + std::to_string(save->Sequence) + ": ";
  // An open error is reported only once there is a save to undo; a journal that is missing or used
  // up is the answer before that.
  if (changes.OpenError != 0) {
    return which + "cannot open " + PathText(path) + ": " + OpenErrorText(changes.OpenError) + ".\n";
  }

  const int64_t page = save->Offset / PAGE_SIZE;
  const int count = static_cast<int>(save->After.size());
  Page onDisk{};
  const PageLook look = LookBeforeWrite(changes.File, path, page, count, onDisk);
  const std::string unchanged = ", so nothing was changed.\n";
  if (look.Error != 0) return which + look.Place + ": " + std::strerror(look.Error) + unchanged;
  if (look.What == PageLook::Found::kShrunk) return which + "the file no longer covers the page" + unchanged;
  if (look.What == PageLook::Found::kGone) return which + "the file is no longer at its path" + unchanged;
  // Only the bytes this save wrote are compared. Going over anything else would destroy a later
  // change that the save's record knows nothing of.
  if (!std::equal(save->After.begin(), save->After.end(), onDisk.begin())) {
    return which + "the bytes at " + OffsetText(save->Offset) +
           " are no longer those it wrote (another program has changed them)" + unchanged;
  }

  // Despite its name, this is the page as it will be after the undo: a copy of the disk's page
  // with the save's old bytes laid over its start. In the undo's record it is therefore After, and
  // onDisk is Before.
  Page before = onDisk;
  std::copy(save->Before.begin(), save->Before.end(), before.begin());
  JournalRecord undo = RecordOfWrite(changes.File, path, page, look.Length, onDisk, before, count);
  undo.What = JournalRecord::Kind::kUndo;
  undo.Undoes = save->Sequence;
  // The record has to be in the journal before the page is touched; if it can't be added, the undo
  // stops here with the file as it was.
  if (const std::string problem = AppendRecord(undo); !problem.empty()) {
    return which + "no journal can be kept (" + problem + ")" + unchanged;
  }
  std::string place;
  // The undo is already journalled here. If the page still holds the save's bytes after a failure,
  // FatesOf finds the undo not written and does not set it against the save.
  if (const int error = WritePageDurably(changes.File, page, before, onDisk, count, place); error != 0) {
    return which + place + ": " + std::strerror(error) + ".\n";
  }
  out << "Undid #" << save->Sequence << " of " << TimeText(*save) << " at " << OffsetText(save->Offset) << ": "
      << ChangeText(save->Offset, save->After, save->Before) << " (journalled as #" << undo.Sequence << ")\n";
  return "";
}

}  // namespace

// Each round loads the journal afresh, so it sees the undo of the round before. With saves #1 to
// #3 and a count of 2, the first round undoes #3 and the second #2. The first refusal ends the
// run, and undos already made stay.
int RevertSaves(const std::string& path, int count, std::ostream& out, std::ostream& err) {
  for (int k = 0; k < count; ++k) {
    if (const std::string refusal = RevertOne(path, out); !refusal.empty()) {
      err << refusal;
      return 1;
    }
  }
  return 0;
}

}  // namespace quor
