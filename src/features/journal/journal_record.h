// SPDX-License-Identifier: MIT
#pragma once
// One record of the journal: a page as it was on disk and as it was written over
// it, a write of a range (a block's fill, copy or read) with its runs of bytes
// from before and after or where they are kept, or a mark that says whether
// such a write happened, in a form that shows a torn or damaged record for
// what it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/refusal.h"

namespace quor {

struct ZlibLibrary;

struct JournalRecord {
  // A kind that a later version adds is passed over by this one, as damage.
  enum class Kind : uint8_t {
    kSave = 1,
    kUndo = 2,
    kWritten = 3,
    kNotWritten = 4,
    kRange = 5,      // a write of a range, with its runs (Frames) or the name of their undo file
    kRangeUndo = 6,  // the undo of a kRange (Refers): its runs' bytes from before put back
    kRangeDone = 7,  // the mark of a kRange or kRangeUndo: Length is how far it was written
  };
  // Flags of a range write.
  static constexpr uint8_t kBackward = 1;  // written from its last byte down: Done counts from the end
  static constexpr uint8_t kNoUndo = 2;    // the user agreed to write it without keeping its runs
  Kind What = Kind::kSave;
  uint64_t Sequence = 0;  // 1, 2, 3 ... in the order the records were made; 0 for a mark
  int64_t Seconds = 0;    // the time it was made, since 1970; a mark's is its record's
  uint32_t Nanoseconds = 0;
  uint64_t Device = 0;  // the file's, at the write (a loop device's: its backing file's)
  uint64_t Inode = 0;
  int64_t FileSize = 0;
  int64_t Offset = 0;   // of the page in the file
  uint64_t Refers = 0;  // for an undo: the save it undoes; for a mark: the record it marks
  std::string Path;     // the journal's key for the file (see FileKeyOf)
  std::vector<uint8_t> Before;  // the bytes on disk just before the write; none in a mark
  std::vector<uint8_t> After;   // the bytes written; as many as Before
  // A range's: its length (for its mark, the bytes written), flags, what it
  // was in a few words, a fill's pattern, and its runs, in the record itself
  // (Frames) or in an undo file of their own beside the journal (UndoFile).
  int64_t Length = 0;
  uint8_t Flags = 0;
  std::string Label;
  std::vector<uint8_t> Pattern;
  std::string UndoFile;
  std::string Frames;

  bool IsMark() const { return What == Kind::kWritten || What == Kind::kNotWritten || What == Kind::kRangeDone; }
  bool IsRange() const { return What == Kind::kRange || What == Kind::kRangeUndo || What == Kind::kRangeDone; }
};

// The fixed part of a record, before its path and bytes, and the checksum after them.
constexpr size_t kRecordHead = 72;
constexpr size_t kRecordTail = 4;
constexpr size_t kMaxRecordPath = 4096;
constexpr size_t kMaxRecordBytes = 128;
// A range's runs are kept in its record up to this much, in an undo file beyond.
constexpr size_t kMaxRecordFrames = size_t{64} << 10;
constexpr size_t kMaxRecordText = 255;  // a range's label, pattern and undo file's name

// The record's bytes, its checksum zlib's CRC-32; Path, the byte counts and a
// range's texts must be within the maximums.
std::string EncodeRecord(const ZlibLibrary& zlib, const JournalRecord& record);

// The mark that record's write happened, or that it did not. It is known by the
// record's number and time together, since the number of a record whose append
// failed is given again.
JournalRecord MarkOf(const JournalRecord& record, bool written);

// The mark of a range's write: how many of its bytes were written (from its
// first, or its last when it was written backward); all of them, or none.
JournalRecord RangeMarkOf(const JournalRecord& record, int64_t done);

// Why an intact record cannot be one that a save wrote (an offset that is no
// page's, a range that runs past the largest offset); none when it can.
Refusal RecordDamage(const JournalRecord& record);

struct DecodedJournal {
  std::vector<JournalRecord> Records;
  size_t DamagedBytes = 0;  // bytes that held no whole, intact record: skipped
};

// Every intact record in the journal's bytes. A torn or damaged record is passed
// over: the next record is looked for from its second byte on.
DecodedJournal DecodeJournal(const ZlibLibrary& zlib, std::string_view bytes);

}  // namespace quor
