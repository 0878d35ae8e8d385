// SPDX-License-Identifier: MIT
#include "features/journal/journal_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace quor {
namespace {

constexpr std::string_view kFolderName = "quorlin";

// A descriptor closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string Reason(int error) { return std::strerror(error); }

// The journals hold bytes of the user's files, and a revert writes what they
// say: the folder and each journal must be the user's own, writable by nobody
// else, and never reached through a link that someone could point elsewhere.
Refusal Unsafe(const struct stat& info, std::string_view what, bool directory) {
  if (directory && !S_ISDIR(info.st_mode)) return std::string(kFolderName) + " is not a folder";
  if (!directory && !S_ISREG(info.st_mode)) return "journal is not a plain file";
  // A second name of another file, planted as the journal, is a link as much as a symbolic one.
  if (!directory && info.st_nlink > 1) return "journal is a hard link";
  if (info.st_uid != ::geteuid()) return std::string(what) + " belongs to another user";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::string(what) + " is writable by others";
  return std::nullopt;
}

// Opens name in the folder dir without following a link; create makes it when
// it is missing, with mode and nothing looser. A missing name without create
// leaves fd at -1 and is no refusal.
Refusal OpenIn(int dir, const std::string& name, bool create, bool directory, Descriptor& fd) {
  const std::string_view what = directory ? "folder" : "journal";
  struct stat info;
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return std::string(what) + " is a symbolic link";
  }
  const int base = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool created = false;
  int makeError = 0;
  if (directory) {
    if (create) {
      created = ::mkdirat(dir, name.c_str(), 0700) == 0;
      if (!created && errno != EEXIST) makeError = errno;
    }
    fd.Reset(::openat(dir, name.c_str(), base | O_DIRECTORY | O_RDONLY));
  } else {
    if (create) {
      fd.Reset(::openat(dir, name.c_str(), base | O_RDWR | O_CREAT | O_EXCL, 0600));
      created = fd.Get() >= 0;
    }
    if (fd.Get() < 0) fd.Reset(::openat(dir, name.c_str(), base | (create ? O_RDWR : O_RDONLY)));
  }
  if (fd.Get() < 0) {
    if (errno == ENOENT && !create) return std::nullopt;
    if (errno == ELOOP) return std::string(what) + " is a symbolic link";
    if (errno == ENOTDIR && directory) return std::string(kFolderName) + " is not a folder";
    return Reason(errno == ENOENT && makeError != 0 ? makeError : errno);
  }
  if (::fstat(fd.Get(), &info) != 0) return Reason(errno);
  if (Refusal problem = Unsafe(info, what, directory)) {
    fd.Reset();
    return problem;
  }
  // The mode asked for, whatever the umask took away.
  if (created && ::fchmod(fd.Get(), directory ? 0700 : 0600) != 0) return Reason(errno);
  return std::nullopt;
}

// Makes every missing folder of path, each private to the user.
int MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

// The folder of the journals, opened; fd stays -1 when it is missing and create is off.
Refusal OpenFolder(bool create, Descriptor& fd, std::string& where) {
  std::string problem;
  where = JournalFolder(problem);
  if (where.empty()) return problem;
  const std::string parent = where.substr(0, where.size() - kFolderName.size() - 1);
  if (create) {
    if (const int error = MakeFolders(parent); error != 0) return Reason(error);
  }
  // The folders above are the user's own affair (a link there is routine); the
  // folder of the journals itself is looked at without following anything.
  Descriptor up(::open(parent.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (up.Get() < 0) return errno == ENOENT && !create ? Refusal() : Reason(errno);
  return OpenIn(up.Get(), std::string(kFolderName), create, true, fd);
}

int ReadWhole(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

int WriteWhole(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return 0;
}

int SyncData(int fd) {
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

int Lock(int fd, int how) {
  int rc;
  do {
    rc = ::flock(fd, how);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// Opens and locks the journal called name. Another run that drops old records
// puts a new journal in place of the one this run may be waiting on, so the lock
// counts only once it is held on the file that the name still gives.
Refusal OpenLocked(int dir, const std::string& name, bool create, Descriptor& fd) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (Refusal problem = OpenIn(dir, name, create, false, fd)) return problem;
    if (fd.Get() < 0) return std::nullopt;
    if (const int error = Lock(fd.Get(), create ? LOCK_EX : LOCK_SH); error != 0) return Reason(error);
    struct stat held, named;
    if (::fstat(fd.Get(), &held) != 0) return Reason(errno);
    const bool isNamed = ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (isNamed && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return std::nullopt;
    if (!isNamed && errno == ENOENT && !create) {
      fd.Reset();
      return std::nullopt;
    }
  }
  return "journal keeps being replaced";
}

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

  // Only a run that holds the lock gets here, so a leftover is one that died midway.
  const std::string fresh = name + ".new";
  ::unlinkat(dir, fresh.c_str(), 0);
  Descriptor fd(::openat(dir, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.Get() < 0) return Reason(errno);
  int error = ::fchmod(fd.Get(), 0600) == 0 ? 0 : errno;
  if (error == 0) error = WriteWhole(fd.Get(), bytes, 0);
  if (error == 0) error = SyncData(fd.Get());
  if (error == 0 && ::renameat(dir, fresh.c_str(), dir, name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(dir, fresh.c_str(), 0);
    return Reason(error);
  }
  replaced = true;
  // The new name must be as durable as the record in it.
  if (::fsync(dir) != 0) return Reason(errno);
  return std::nullopt;
}

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char ch : bytes) {
    hash ^= static_cast<uint8_t>(ch);
    hash *= 0x100000001b3u;
  }
  return hash;
}

}  // namespace

std::string JournalFolder(std::string& problem) {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/" + std::string(kFolderName);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    problem = "HOME is not set";
    return "";
  }
  if (home[0] != '/') {
    problem = "HOME is not an absolute path";
    return "";
  }
  return std::string(home) + "/.local/state/" + std::string(kFolderName);
}

std::string JournalName(const std::string& key) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
  // The file's own name, in characters that need no quoting, so that a user can
  // tell the journals apart.
  std::string own = key.substr(key.rfind('/') + 1, 48);
  for (char& ch : own) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                       ch == '.' || ch == '-' || ch == '_';
    if (!plain) ch = '_';
  }
  return std::string(hash) + "-" + own + ".journal";
}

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
  if (Refusal problem = OpenFolder(true, dir, where)) return problem;
  const std::string name = JournalName(record.Path);
  Descriptor fd;
  if (Refusal problem = OpenLocked(dir.Get(), name, true, fd)) return problem;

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
  Descriptor dir;
  contents.Problem = OpenFolder(false, dir, contents.Where);
  if (contents.Problem || dir.Get() < 0) return contents;
  const std::string name = JournalName(key);
  contents.Where += "/" + name;
  Descriptor fd;
  contents.Problem = OpenLocked(dir.Get(), name, false, fd);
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
