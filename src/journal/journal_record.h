// SPDX-License-Identifier: MIT
#pragma once
// One record of the journal: a page as it was on disk and as it was written over
// it, in a form that shows a torn or damaged record for what it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct JournalRecord {
  enum class Kind : uint8_t { kSave = 1, kUndo = 2 };
  Kind What = Kind::kSave;
  uint64_t Sequence = 0;  // 1, 2, 3 ... in the order the records were made
  int64_t Seconds = 0;    // the time it was made, since 1970
  uint32_t Nanoseconds = 0;
  uint64_t Device = 0;  // the file's, at the write
  uint64_t Inode = 0;
  int64_t FileSize = 0;
  int64_t Offset = 0;   // of the page in the file
  uint64_t Undoes = 0;  // for an undo: the save it undoes
  std::string Path;     // the file's path, as the editor opened it
  std::vector<uint8_t> Before;  // the bytes on disk just before the write
  std::vector<uint8_t> After;   // the bytes written; as many as Before
};

// The fixed part of a record, before its path and bytes, and the checksum after them.
constexpr size_t kRecordHead = 72;
constexpr size_t kRecordTail = 4;
constexpr size_t kMaxRecordPath = 4096;
constexpr size_t kMaxRecordBytes = 128;

// The record's bytes; Path and the byte counts must be within the maximums.
std::string EncodeRecord(const JournalRecord& record);

struct DecodedJournal {
  std::vector<JournalRecord> Records;
  size_t DamagedBytes = 0;  // bytes that held no whole, intact record: skipped
};

// Every intact record in the journal's bytes. A torn or damaged record is passed
// over: the next record is looked for from its second byte on.
DecodedJournal DecodeJournal(std::string_view bytes);

}  // namespace quor
