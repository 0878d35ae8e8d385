// SPDX-License-Identifier: MIT
#pragma once
// What became of each journalled write, and the words and numbers that show it.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/page_file.h"
#include "core/refusal.h"
#include "statefiles/file_key.h"
#include "features/journal/journal_record.h"
#include "features/journal/journal_store.h"

namespace quor {

struct RecordFate {
  // False when the page was never written: a mark says so, or, without a mark,
  // the next look at the page (the next record of the page, or the file now)
  // found the bytes from before the write.
  bool Written = true;
  uint64_t UndoneBy = 0;  // for a save: the undo that put its bytes back
  // For a range: its bytes written as its mark says, or -1 without a mark (a
  // crash cut it short: each byte of its runs may be old or new).
  int64_t Done = -1;

  bool Undone() const { return !Written || UndoneBy != 0; }
};

// The fate of each of the journal's records, oldest first. file is the edited
// file opened for reading, or closed when it cannot be read; the newest
// unmarked record of each page is then taken as written.
std::vector<RecordFate> FatesOf(const JournalContents& journal, const PageFile& file);

// A file's journal, the file itself and the fate of each record.
struct SavedChanges {
  JournalContents Journal;
  PageFile File;     // open when it could be opened
  int OpenError = 0;  // why it could not
  FileIdentity Identity;  // of the file opened
  std::vector<RecordFate> Fates;
};

// Opens the file at path with access and reads its journal.
void LoadSavedChanges(const std::string& path, PageFile::Access access, SavedChanges& into);

// The same for reading only; false, with err told why, when the journal cannot be used.
bool LoadedForReading(const std::string& path, SavedChanges& changes, std::ostream& err);

// Why the journal must not be used, as err is told ("quor: the journal of ...
// cannot be read", "... is damaged at record #N", "... now holds another
// disk"); none when it may.
Refusal JournalRefusal(const std::string& path, const SavedChanges& changes);
// Why the file could not be opened, as PageFile::Open reported it.
std::string OpenErrorText(int error);

// The record of a write at offset in the open file, whose journal has key;
// before stands for the bytes on disk and after for those written, as many.
JournalRecord RecordOfWrite(const PageFile& file, const std::string& key, int64_t offset, int64_t fileSize,
                            std::span<const uint8_t> before, std::span<const uint8_t> after);

// "2024-05-01 12:34:56", in local time.
std::string TimeText(const JournalRecord& record);
// "0x00000100 (256)"
std::string OffsetText(int64_t offset);
// The bytes that differ, in runs: "0x102: 41 42 → 5A 5A, 0x110: 00 → FF"; the
// arrow is "->" outside a UTF-8 locale.
std::string ChangeText(int64_t offset, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to);
// A range write as --history shows it: "4096 bytes to 0x00001FFF: fill with 00 FF".
std::string RangeChangeText(const JournalRecord& record);
// Whether a range's runs are still kept: in its record, or in its undo file.
bool UndoKept(const JournalRecord& record);
// A path as a terminal may safely show it.
std::string PathText(const std::string& path);

}  // namespace quor
