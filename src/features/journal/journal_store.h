// SPDX-License-Identifier: MIT
#pragma once
// The journals on disk: one per edited file, in a folder private to the user,
// opened so that no link is ever followed and nobody else's file is trusted.
#include <cstddef>
#include <string>
#include <vector>

#include "core/refusal.h"
#include "features/journal/journal_record.h"
#include "statefiles/state_folder.h"

namespace quor {

// A journal never grows past this; the oldest records are dropped first.
constexpr size_t kJournalLimit = 4 << 20;

// The folder of the journals: $XDG_STATE_HOME/quorlin when that is an absolute
// path, otherwise $HOME/.local/state/quorlin. Empty, with problem set, when
// there is neither.
std::string JournalFolder(std::string& problem);

// The journal's name in the folder for the file with this key: a hash of the
// key and the file's own name. The records hold the whole key, so even two keys
// with the same hash never mix.
std::string JournalName(const std::string& key);

// Why no journal can be kept at all: its folder cannot be had, or zlib, whose
// CRC-32 every record carries, cannot be loaded (the loader's words); none
// when one can.
Refusal WhyNoJournal();

// Appends record to the journal of record.Path, after giving it the next
// sequence number and the time (a mark keeps its record's), and makes it
// durable before returning. A journal that would grow past limit first loses
// its oldest records, down to half the limit. Refuses, saying why no journal can
// be kept, in a few words; a record left in the journal all the same is then
// marked not written, where that can still be done.
Refusal AppendRecord(JournalRecord& record, size_t limit = kJournalLimit);

struct JournalContents {
  bool Found = false;     // there is a journal for the file
  Refusal Problem;        // why it cannot be read; none when it can
  // Where it is damaged: the first of the file's records that no save can have
  // written, as "record #N (why)"; empty when there is none.
  std::string Damage;
  std::string Where;      // the journal's path (or the folder's), for messages
  std::vector<JournalRecord> Records;  // the file's saves and undos, oldest first
  std::vector<JournalRecord> Marks;    // whether they were written, where that is known
  size_t DamagedBytes = 0;
};

// The journal of the file with this key (FileKeyOf), as it is now.
JournalContents ReadJournal(const std::string& key);

// The runs of a range write too large for its record go to an undo file of
// their own beside the journal, under the same private rules. Makes a new one
// for the file with this key: its name, and the folder and the file open.
Refusal CreateUndoFile(const std::string& key, std::string& name, Descriptor& dir, Descriptor& fd);
// Opens an undo file of the folder for reading.
Refusal OpenUndoFile(const std::string& name, Descriptor& fd);
// Deletes the oldest undo files of the file with this key until those left
// take at most `room` bytes.
void DropUndoFiles(const std::string& key, int64_t room);
// Why an undo of `need` bytes cannot be kept: more than the limit, or than
// the journal's file system has free ("2.00 GiB > 1.50 GiB free"); none when it can.
Refusal UndoRoom(int64_t need, int64_t limit);

}  // namespace quor
