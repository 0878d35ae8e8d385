// SPDX-License-Identifier: MIT
#include "features/journal/journal_store.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "statefiles/state_folder.h"

namespace quor {
namespace {

constexpr std::string_view kWhat = "journal";

// The journal written anew, with only the newest records that fill at most half
// of the limit, and record after them; it takes the old one's place at once,
// and replaced says that it did.
Refusal Rewrite(int dir, const std::string& name, const DecodedJournal& old, const std::string& record,
                size_t limit, bool& replaced) {
  std::vector<std::string> kept;
  size_t size = record.size();
  for (auto r = old.Records.rbegin(); r != old.Records.rend(); ++r) {
    std::string bytes = EncodeRecord(*r);
    if (size + bytes.size() > limit / 2) break;
    size += bytes.size();
    kept.push_back(std::move(bytes));
  }
  std::string bytes;
  bytes.reserve(size);
  for (auto k = kept.rbegin(); k != kept.rend(); ++k) bytes += *k;
  bytes += record;
  return ReplacePrivateFile(dir, name, bytes, replaced);
}

}  // namespace

std::string JournalFolder(std::string& problem) { return StateFolder(problem); }

std::string JournalName(const std::string& key) { return StateFileName(key, ".journal"); }

namespace {

// Appends record; left says, when it fails, whether the record may still be in
// the journal. Every descriptor is closed and every lock let go on return.
Refusal Append(JournalRecord& record, size_t limit, bool& left) {
  if (record.Path.size() > kMaxRecordPath) return "the path is too long";
  // A write of no bytes changes nothing and needs no record.
  if (record.Before.empty() && !record.IsMark()) return std::nullopt;
  if (record.Before.size() > kMaxRecordBytes || record.After.size() != record.Before.size()) return "not a page";
  Descriptor dir;
  std::string where;
  if (Refusal problem = OpenStateFolder(true, dir, where)) return problem;
  const std::string name = JournalName(record.Path);
  Descriptor fd;
  if (Refusal problem = OpenLockedPrivateFile(dir.Get(), name, true, kWhat, fd)) return problem;

  std::string bytes;
  if (const int error = ReadWhole(fd.Get(), bytes); error != 0) return Reason(error);
  const DecodedJournal old = DecodeJournal(bytes);
  if (!record.IsMark()) {
    uint64_t last = 0;
    for (const auto& r : old.Records) last = std::max(last, r.Sequence);
    record.Sequence = last + 1;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    record.Seconds = now.tv_sec;
    record.Nanoseconds = static_cast<uint32_t>(now.tv_nsec);
  }
  const std::string encoded = EncodeRecord(record);
  if (bytes.size() + encoded.size() > limit) return Rewrite(dir.Get(), name, old, encoded, limit, left);
  int error = WriteWhole(fd.Get(), encoded, static_cast<off_t>(bytes.size()));
  // A mark that the write happened needs no sync of its own: lost, it leaves the
  // record to the bytes on disk, as after a crash.
  if (error == 0 && record.What != JournalRecord::Kind::kWritten) error = SyncData(fd.Get());
  if (error != 0) {
    // A record that is not surely on disk is not left to be taken for one.
    left = ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0;
    return Reason(error);
  }
  return std::nullopt;
}

}  // namespace

Refusal AppendRecord(JournalRecord& record, size_t limit) {
  bool left = false;
  Refusal problem = Append(record, limit, left);
  // Left in the journal, a record whose write will not be made must not claim it.
  if (problem && left && !record.IsMark()) {
    JournalRecord mark = MarkOf(record, false);
    Append(mark, limit, left);
  }
  return problem;
}

JournalContents ReadJournal(const std::string& key) {
  JournalContents contents;
  Descriptor fd;
  contents.Problem = OpenStateFileToRead(JournalName(key), kWhat, fd, contents.Where);
  if (contents.Problem || fd.Get() < 0) return contents;
  std::string bytes;
  if (const int error = ReadWhole(fd.Get(), bytes); error != 0) {
    contents.Problem = Reason(error);
    return contents;
  }
  contents.Found = true;
  DecodedJournal decoded = DecodeJournal(bytes);
  contents.DamagedBytes = decoded.DamagedBytes;
  for (auto& r : decoded.Records) {
    if (r.Path != key) continue;
    if (const Refusal why = RecordDamage(r); why && contents.Damage.empty()) {
      contents.Damage = "record #" + std::to_string(r.IsMark() ? r.Refers : r.Sequence) + " (" + *why + ")";
    }
    (r.IsMark() ? contents.Marks : contents.Records).push_back(std::move(r));
  }
  return contents;
}

}  // namespace quor
