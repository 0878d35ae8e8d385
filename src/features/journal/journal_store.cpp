// SPDX-License-Identifier: MIT
#include "features/journal/journal_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "checksum/zlib_library.h"
#include "core/text.h"

#include "statefiles/state_folder.h"

namespace quor {
namespace {

constexpr std::string_view kWhat = "journal";

// The journal written anew, with only the newest records that fill at most half
// of the limit, and record after them; it takes the old one's place at once,
// and replaced says that it did. The undo files of the records left out go
// with them.
Refusal Rewrite(const ZlibLibrary& zlib, int dir, const std::string& name, const DecodedJournal& old,
                const std::string& record, size_t limit, bool& replaced) {
  std::vector<std::string> kept;
  size_t size = record.size();
  auto r = old.Records.rbegin();
  for (; r != old.Records.rend(); ++r) {
    std::string bytes = EncodeRecord(zlib, *r);
    if (size + bytes.size() > limit / 2) break;
    size += bytes.size();
    kept.push_back(std::move(bytes));
  }
  std::string bytes;
  bytes.reserve(size);
  for (auto k = kept.rbegin(); k != kept.rend(); ++k) bytes += *k;
  bytes += record;
  Refusal problem = ReplacePrivateFile(dir, name, bytes, replaced);
  if (!replaced) return problem;
  for (; r != old.Records.rend(); ++r) {
    if (!r->UndoFile.empty()) ::unlinkat(dir, r->UndoFile.c_str(), 0);
  }
  return problem;
}

// Whether the record's sizes are within what a record can hold.
Refusal TooLarge(const JournalRecord& record) {
  if (record.Path.size() > kMaxRecordPath) return "the path is too long";
  if (record.IsRange()) {
    if (record.Label.size() > kMaxRecordText || record.Pattern.size() > kMaxRecordText ||
        record.UndoFile.size() > kMaxRecordText || record.Frames.size() > kMaxRecordFrames) {
      return "a range's record is too large";
    }
    return std::nullopt;
  }
  if (record.Before.size() > kMaxRecordBytes || record.After.size() != record.Before.size()) return "not a page";
  return std::nullopt;
}

}  // namespace

std::string JournalFolder(std::string& problem) { return StateFolder(problem); }

std::string JournalName(const std::string& key) { return StateFileName(key, ".journal"); }

Refusal WhyNoJournal() {
  Descriptor dir;
  std::string where;
  if (Refusal problem = OpenStateFolder(true, dir, where)) return problem;
  std::string why;
  if (Zlib(why) == nullptr) return why;
  return std::nullopt;
}

namespace {

// Appends record; left says, when it fails, whether the record may still be in
// the journal. Every descriptor is closed and every lock let go on return.
Refusal Append(JournalRecord& record, size_t limit, bool& left) {
  if (Refusal problem = TooLarge(record)) return problem;
  // A write of no bytes changes nothing and needs no record.
  if (record.Before.empty() && !record.IsMark() && !record.IsRange()) return std::nullopt;
  // Every record carries its CRC-32: without zlib, the loader's words say why none can be kept.
  std::string why;
  const ZlibLibrary* zlib = Zlib(why);
  if (zlib == nullptr) return why;
  Descriptor dir;
  std::string where;
  if (Refusal problem = OpenStateFolder(true, dir, where)) return problem;
  const std::string name = JournalName(record.Path);
  Descriptor fd;
  if (Refusal problem = OpenLockedPrivateFile(dir.Get(), name, true, kWhat, fd)) return problem;

  std::string bytes;
  if (const int error = ReadWhole(fd.Get(), bytes); error != 0) return Reason(error);
  const DecodedJournal old = DecodeJournal(*zlib, bytes);
  if (!record.IsMark()) {
    uint64_t last = 0;
    for (const auto& r : old.Records) last = std::max(last, r.Sequence);
    record.Sequence = last + 1;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    record.Seconds = now.tv_sec;
    record.Nanoseconds = static_cast<uint32_t>(now.tv_nsec);
  }
  const std::string encoded = EncodeRecord(*zlib, record);
  if (bytes.size() + encoded.size() > limit) return Rewrite(*zlib, dir.Get(), name, old, encoded, limit, left);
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
  std::string zlibWhy;
  const ZlibLibrary* zlib = Zlib(zlibWhy);
  if (zlib == nullptr) {
    contents.Problem = zlibWhy;
    return contents;
  }
  DecodedJournal decoded = DecodeJournal(*zlib, bytes);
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

namespace quor {
namespace {

constexpr std::string_view kUndoWhat = "undo file";

}  // namespace

Refusal CreateUndoFile(const std::string& key, std::string& name, Descriptor& dir, Descriptor& fd) {
  std::string where;
  if (Refusal problem = OpenStateFolder(true, dir, where)) return problem;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  for (int attempt = 0; attempt < 16; ++attempt) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ".%lld-%09ld-%d.undo", static_cast<long long>(now.tv_sec), now.tv_nsec,
                  attempt);
    name = JournalName(key) + stamp;
    // Made here and now, never a file that was there: the folder is the user's own.
    fd.Reset(::openat(dir.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() >= 0) return ::fchmod(fd.Get(), 0600) == 0 ? Refusal() : Reason(errno);
    if (errno != EEXIST) return Reason(errno);
  }
  return "no undo file could be made";
}

Refusal OpenUndoFile(const std::string& name, Descriptor& fd) {
  Descriptor dir;
  std::string where;
  if (Refusal problem = OpenStateFolder(false, dir, where)) return problem;
  if (dir.Get() < 0) return "the journal's folder is gone";
  if (Refusal problem = OpenPrivateFile(dir.Get(), name, false, kUndoWhat, fd)) return problem;
  if (fd.Get() < 0) return "its undo file is gone";
  return std::nullopt;
}

void DropUndoFiles(const std::string& key, int64_t room) {
  const JournalContents journal = ReadJournal(key);
  Descriptor dir;
  std::string where;
  if (journal.Problem || OpenStateFolder(false, dir, where) || dir.Get() < 0) return;
  std::vector<std::pair<std::string, int64_t>> files;  // oldest first
  int64_t total = 0;
  for (const JournalRecord& r : journal.Records) {
    struct stat info;
    if (r.UndoFile.empty() || ::fstatat(dir.Get(), r.UndoFile.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    files.emplace_back(r.UndoFile, info.st_size);
    total += info.st_size;
  }
  for (const auto& [name, size] : files) {
    if (total <= room) break;
    if (::unlinkat(dir.Get(), name.c_str(), 0) == 0) total -= size;
  }
}

Refusal UndoRoom(int64_t need, int64_t limit) {
  if (need > limit) return InBinaryUnits(need) + " > limit " + InBinaryUnits(limit);
  Descriptor dir;
  std::string where;
  if (Refusal problem = OpenStateFolder(true, dir, where)) return problem;
  struct statvfs space;
  if (::fstatvfs(dir.Get(), &space) != 0) return Reason(errno);
  const auto free = static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize);
  if (need > free) return InBinaryUnits(need) + " > " + InBinaryUnits(free) + " free";
  return std::nullopt;
}

}  // namespace quor
