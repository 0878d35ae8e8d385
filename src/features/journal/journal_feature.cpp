// SPDX-License-Identifier: MIT
#include "features/journal/journal_feature.h"

#include <string_view>

#include "core/cp437.h"
#include "core/editor.h"
#include "statefiles/file_key.h"
#include "features/journal/journal_store.h"
#include "features/journal/journalled_write.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

constexpr std::string_view kNoJournal = "No journal could be kept, so nothing was written.";
// The reason must leave the question and its answer on row 23.
constexpr size_t kReasonWidth = 31;

}  // namespace

void Journal::FileOpened(Editor& ed, const std::string& name) {
  // The title keeps the name as typed; the journal is the file's, by any name.
  if (!ed.State.ReadOnly && !Off) key_ = FileKeyOf(name, ed.File);
}

// The record of the write, durable in the file's journal before the page is
// written, so that --revert can put back what the page held on disk. Where none
// can be kept the user decides, once for the write: each pass still tries.
WriteVerdict Journal::BeforeWrite(Editor& ed, const FileWrite& write) {
  if (write.Pass == 0) agreedWithout_ = false;
  pending_.reset();
  if (Off) return {};
  JournalRecord record = RecordOfWrite(ed.File, key_, write.Offset, write.FileLength, write.Before, write.After);
  const Refusal problem = AppendRecord(record);
  if (!problem) {
    pending_ = std::move(record);
    return {};
  }
  if (agreedWithout_) return {};
  const std::string reason = ToScreenText(*problem).substr(0, kReasonWidth);
  if (ed.Ask("\aNo journal can be kept (" + reason + "). Save anyway? Y/N:") != Answer::kYes) {
    return {WriteVerdict::Kind::kRefused, std::string(kNoJournal)};
  }
  agreedWithout_ = true;
  return {WriteVerdict::Kind::kLookAgain};
}

void Journal::AfterWrite(Editor&, const FileWrite&, const WriteResult& result) {
  if (pending_) MarkWrite(*pending_, result);
  pending_.reset();
}

}  // namespace quor
