// SPDX-License-Identifier: MIT
#include "features/journal/journal_record.h"

#include <array>
#include <limits>
#include <optional>

#include "core/editor_state.h"

namespace quor {
namespace {

constexpr std::string_view kMagic = "QJR1";

// CRC-32 as zlib and PNG compute it (polynomial 0xEDB88320, reflected).
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (const char ch : bytes) c = kCrcTable[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Numbers are stored little-endian, whatever the machine.
void Put(std::string& out, uint64_t value, int width) {
  for (int k = 0; k < width; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

uint64_t Get(std::string_view bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
  return value;
}

size_t RecordLength(size_t pathLength, size_t count) { return kRecordHead + pathLength + 2 * count + kRecordTail; }

// The record that begins at the start of bytes, if it is whole and intact.
std::optional<JournalRecord> RecordAt(std::string_view bytes, size_t& length) {
  if (bytes.size() < kRecordHead + kRecordTail || bytes.substr(0, 4) != kMagic) return std::nullopt;
  length = Get(bytes, 4, 4);
  const auto kind = static_cast<uint8_t>(bytes[8]);
  const size_t count = static_cast<uint8_t>(bytes[9]);
  const size_t pathLength = Get(bytes, 10, 2);
  // A save or an undo holds the bytes of a page; a mark holds none.
  const bool mark = kind == 3 || kind == 4;
  if (kind < 1 || kind > 4 || (count == 0) != mark) return std::nullopt;
  if (count > kMaxRecordBytes || pathLength > kMaxRecordPath) return std::nullopt;
  if (length != RecordLength(pathLength, count) || length > bytes.size()) return std::nullopt;
  if (Crc32(bytes.substr(0, length - kRecordTail)) != Get(bytes, length - kRecordTail, 4)) return std::nullopt;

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
  const std::string_view before = bytes.substr(kRecordHead + pathLength, count);
  const std::string_view after = bytes.substr(kRecordHead + pathLength + count, count);
  r.Before.assign(before.begin(), before.end());
  r.After.assign(after.begin(), after.end());
  return r;
}

}  // namespace

std::string EncodeRecord(const JournalRecord& r) {
  std::string out(kMagic);
  Put(out, RecordLength(r.Path.size(), r.Before.size()), 4);
  Put(out, static_cast<uint8_t>(r.What), 1);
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
  out.append(r.Before.begin(), r.Before.end());
  out.append(r.After.begin(), r.After.end());
  Put(out, Crc32(out), 4);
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

Refusal RecordDamage(const JournalRecord& r) {
  if (r.Offset < 0 || r.Offset % PAGE_SIZE != 0) {
    return "its offset " + std::to_string(r.Offset) + " is not that of a page";
  }
  const auto count = static_cast<int64_t>(r.After.size());
  if (r.Offset > std::numeric_limits<int64_t>::max() - count) {
    return "its " + std::to_string(count) + " bytes at " + std::to_string(r.Offset) + " run past the largest offset";
  }
  return std::nullopt;
}

DecodedJournal DecodeJournal(std::string_view bytes) {
  DecodedJournal journal;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t length = 0;
    if (auto record = RecordAt(bytes.substr(at), length)) {
      journal.Records.push_back(std::move(*record));
      at += length;
      continue;
    }
    const size_t next = bytes.find(kMagic, at + 1);
    const size_t skipped = (next == std::string_view::npos ? bytes.size() : next) - at;
    journal.DamagedBytes += skipped;
    at += skipped;
  }
  return journal;
}

}  // namespace quor
