// SPDX-License-Identifier: MIT
#include "features/journal/journal_record.h"

#include <limits>
#include <optional>

#include "checksum/zlib_library.h"
#include "core/editor_state.h"

namespace quor {
namespace {

// Turns journal records into bytes and back, and judges whether a decoded record makes sense.
// EncodeRecord writes a fixed head, the path, then either a page's old and new bytes or a range's
// fields, and ends with a CRC-32 over all of it. DecodeJournal walks a journal's bytes, takes each
// record that RecordAt accepts and looks for the next magic where it refuses one. The field order
// and widths in EncodeRecord must match the offsets in RecordAt and ReadRange. RecordDamage is
// separate: decoding does not call it, so an intact record may still hold an impossible offset.
constexpr std::string_view kMagic = "QJR1";

// CRC-32 as zlib and PNG compute it.
uint32_t Crc32(const ZlibLibrary& z, std::string_view bytes) {
  return static_cast<uint32_t>(z.Crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Numbers are stored little-endian, whatever the machine.
void Put(std::string& out, uint64_t value, int width) {
  // The low byte goes first, so 0x1234 in two bytes becomes 34 12; bits above the width are
  // dropped silently.
  for (int k = 0; k < width; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// There is no bounds check here: the caller makes sure that at + width lies within bytes.
uint64_t Get(std::string_view bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
  return value;
}

size_t RecordLength(size_t pathLength, size_t count) { return kRecordHead + pathLength + 2 * count + kRecordTail; }

// A range's part after the path: its length and flags, then its label,
// pattern and undo file's name after a byte of length each, then its runs
// after four bytes of length.
constexpr size_t kRangeFixed = 8 + 1 + 1 + 1 + 1 + 4;

// Must add up exactly what EncodeRecord appends for a range, since the length goes out before the
// body and ReadRange refuses a record with bytes left over.
size_t RangeLength(const JournalRecord& r) {
  return kRecordHead + r.Path.size() + kRangeFixed + r.Label.size() + r.Pattern.size() + r.UndoFile.size() +
         r.Frames.size() + kRecordTail;
}

bool IsRangeKind(uint8_t kind) { return kind >= 5 && kind <= 7; }

// Reads a range's part from at on, never past end; false for one that does not fit.
bool ReadRange(std::string_view bytes, size_t at, size_t end, JournalRecord& r) {
  // Reads a length of width bytes, then that many bytes, and moves at past both. The size is
  // compared with what is left rather than added to at, so a huge stored size cannot wrap around.
  const auto text = [&](std::string& into, size_t width) {
    if (at + width > end) return false;
    const size_t size = Get(bytes, at, static_cast<int>(width));
    at += width;
    if (size > end - at) return false;
    into.assign(bytes.substr(at, size));
    at += size;
    return true;
  };
  if (at + 9 > end) return false;
  r.Length = static_cast<int64_t>(Get(bytes, at, 8));
  r.Flags = static_cast<uint8_t>(bytes[at + 8]);
  at += 9;
  std::string pattern;
  if (!text(r.Label, 1) || !text(pattern, 1) || !text(r.UndoFile, 1) || !text(r.Frames, 4)) return false;
  r.Pattern.assign(pattern.begin(), pattern.end());
  // A range has to fill its record exactly; spare bytes at the end refuse it too.
  return at == end;
}

// The record that begins at the start of bytes, if it is whole and intact.
std::optional<JournalRecord> RecordAt(const ZlibLibrary& z, std::string_view bytes, size_t& length) {
  // This minimum size lets the fixed fields below be read without further checks.
  if (bytes.size() < kRecordHead + kRecordTail || bytes.substr(0, 4) != kMagic) return std::nullopt;
  length = Get(bytes, 4, 4);
  const auto kind = static_cast<uint8_t>(bytes[8]);
  const size_t count = static_cast<uint8_t>(bytes[9]);
  const size_t pathLength = Get(bytes, 10, 2);
  // A save or an undo holds the bytes of a page; a mark and a range hold none there.
  const bool mark = kind == 3 || kind == 4;
  // Only a save or an undo has a byte count, and it must have one: a count of 0 is refused for
  // kinds 1 and 2, any other count for kinds 3 to 7.
  if (kind < 1 || kind > 7 || (count == 0) != (mark || IsRangeKind(kind))) return std::nullopt;
  if (count > kMaxRecordBytes || pathLength > kMaxRecordPath) return std::nullopt;
  // The lower bound keeps the path inside the record and the subtractions of the tail below from
  // going under zero.
  if (length > bytes.size() || length < kRecordHead + pathLength + kRecordTail) return std::nullopt;
  if (!IsRangeKind(kind) && length != RecordLength(pathLength, count)) return std::nullopt;
  // The checksum covers the magic, the head and the body, everything but its own four bytes.
  if (Crc32(z, bytes.substr(0, length - kRecordTail)) != Get(bytes, length - kRecordTail, 4)) return std::nullopt;

  JournalRecord r;
  r.What = static_cast<JournalRecord::Kind>(kind);
  r.Sequence = Get(bytes, 12, 8);
  r.Seconds = static_cast<int64_t>(Get(bytes, 20, 8));
  r.Nanoseconds = static_cast<uint32_t>(Get(bytes, 28, 4));
  r.Device = Get(bytes, 32, 8);
  r.Inode = Get(bytes, 40, 8);
  r.FileSize = static_cast<int64_t>(Get(bytes, 48, 8));
  r.Offset = static_cast<int64_t>(Get(bytes, 56, 8));
  r.Refers = Get(bytes, 64, 8);
  r.Path = bytes.substr(kRecordHead, pathLength);
  if (IsRangeKind(kind)) {
    if (!ReadRange(bytes, kRecordHead + pathLength, length - kRecordTail, r)) return std::nullopt;
    return r;
  }
  const std::string_view before = bytes.substr(kRecordHead + pathLength, count);
  const std::string_view after = bytes.substr(kRecordHead + pathLength + count, count);
  r.Before.assign(before.begin(), before.end());
  r.After.assign(after.begin(), after.end());
  return r;
}

}  // namespace

std::string EncodeRecord(const ZlibLibrary& z, const JournalRecord& r) {
  std::string out(kMagic);
  Put(out, r.IsRange() ? RangeLength(r) : RecordLength(r.Path.size(), r.Before.size()), 4);
  Put(out, static_cast<uint8_t>(r.What), 1);
  // One count stands for both Before and After, so the two must be equally long.
  Put(out, r.Before.size(), 1);
  Put(out, r.Path.size(), 2);
  Put(out, r.Sequence, 8);
  Put(out, static_cast<uint64_t>(r.Seconds), 8);
  Put(out, r.Nanoseconds, 4);
  Put(out, r.Device, 8);
  Put(out, r.Inode, 8);
  Put(out, static_cast<uint64_t>(r.FileSize), 8);
  Put(out, static_cast<uint64_t>(r.Offset), 8);
  Put(out, r.Refers, 8);
  out += r.Path;
  if (r.IsRange()) {
    Put(out, static_cast<uint64_t>(r.Length), 8);
    Put(out, r.Flags, 1);
    Put(out, r.Label.size(), 1);
    out += r.Label;
    Put(out, r.Pattern.size(), 1);
    out.append(r.Pattern.begin(), r.Pattern.end());
    Put(out, r.UndoFile.size(), 1);
    out += r.UndoFile;
    Put(out, r.Frames.size(), 4);
    out += r.Frames;
  } else {
    out.append(r.Before.begin(), r.Before.end());
    out.append(r.After.begin(), r.After.end());
  }
  // The checksum is computed before Put appends to out, so it does not cover itself.
  Put(out, Crc32(z, out), 4);
  return out;
}

JournalRecord MarkOf(const JournalRecord& record, bool written) {
  JournalRecord mark = record;
  mark.What = written ? JournalRecord::Kind::kWritten : JournalRecord::Kind::kNotWritten;
  mark.Sequence = 0;
  mark.Refers = record.Sequence;
  mark.Before.clear();
  mark.After.clear();
  return mark;
}

// Length changes meaning here, from the range's size to the bytes written. Flags are kept, so a
// backward write's mark still tells that they count from the end.
JournalRecord RangeMarkOf(const JournalRecord& record, int64_t done) {
  JournalRecord mark = record;
  mark.What = JournalRecord::Kind::kRangeDone;
  mark.Sequence = 0;
  mark.Refers = record.Sequence;
  mark.Length = done;
  mark.Label.clear();
  mark.Pattern.clear();
  mark.UndoFile.clear();
  mark.Frames.clear();
  return mark;
}

Refusal RecordDamage(const JournalRecord& r) {
  if (r.IsRange()) {
    // Length is known not to be negative before it is subtracted, so the test for running past the
    // largest offset cannot itself overflow.
    if (r.Offset < 0 || r.Length < 0 || r.Offset > std::numeric_limits<int64_t>::max() - r.Length) {
      return "its range of " + std::to_string(r.Length) + " bytes at " + std::to_string(r.Offset) +
             " is no range of a file";
    }
    // The undo file lies beside the journal: a name that leads elsewhere was
    // never written by a save, and is never opened or removed.
    if (r.UndoFile == "." || r.UndoFile == ".." || r.UndoFile.find('/') != std::string::npos) {
      return "its undo file's name leads out of the journal's folder";
    }
    return std::nullopt;
  }
  if (r.Offset < 0 || r.Offset % PAGE_SIZE != 0) {
    return "its offset " + std::to_string(r.Offset) + " is not that of a page";
  }
  const auto count = static_cast<int64_t>(r.After.size());
  if (r.Offset > std::numeric_limits<int64_t>::max() - count) {
    return "its " + std::to_string(count) + " bytes at " + std::to_string(r.Offset) + " run past the largest offset";
  }
  return std::nullopt;
}

DecodedJournal DecodeJournal(const ZlibLibrary& z, std::string_view bytes) {
  DecodedJournal journal;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t length = 0;
    if (auto record = RecordAt(z, bytes.substr(at), length)) {
      journal.Records.push_back(std::move(*record));
      at += length;
      continue;
    }
    // Searching from the second byte on guarantees progress. The refused record's own length is
    // not trusted: if the next magic lies 100 bytes on, 100 bytes count as damaged; with none
    // left, the rest does.
    const size_t next = bytes.find(kMagic, at + 1);
    const size_t skipped = (next == std::string_view::npos ? bytes.size() : next) - at;
    journal.DamagedBytes += skipped;
    at += skipped;
  }
  return journal;
}

}  // namespace quor
