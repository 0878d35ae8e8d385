// SPDX-License-Identifier: MIT
#include "statefiles/state_folder.h"
#include "core/system_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quor {
namespace {

// Finds, opens, locks, reads and replaces files in one folder of the user's, refusing links, other
// users' files and files that others may write. A caller opens the folder first and then names
// files relative to its descriptor, so a later change in the path above cannot lead elsewhere.
// Folder and files share one opening routine, which checks the opened descriptor and not just the
// name. A Refusal without a value means success, yet a missing file or folder opened without
// create also gives none and leaves the descriptor at -1, so callers must test both.
constexpr std::string_view kFolderName = "quorlin";

// Judges the status of an opened descriptor, so what is checked is what will be used. Only files
// have their link count tested, since a folder commonly has more than one link through its own "."
// entry.
Refusal Unsafe(const struct stat& info, std::string_view what, bool directory) {
  if (directory && !S_ISDIR(info.st_mode)) return std::string(kFolderName) + " is not a folder";
  if (!directory && !S_ISREG(info.st_mode)) return std::string(what) + " is not a plain file";
  // A second name of another file, planted here, is a link as much as a symbolic one.
  if (!directory && info.st_nlink > 1) return std::string(what) + " is a hard link";
  if (info.st_uid != ::geteuid()) return std::string(what) + " belongs to another user";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::string(what) + " is writable by others";
  return std::nullopt;
}

// Opens name in the folder dir without following a link; create makes it when
// it is missing, with the private mode and nothing looser.
Refusal OpenIn(int dir, const std::string& name, bool create, bool directory, std::string_view what,
               Descriptor& fd) {
  struct stat info;
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return std::string(what) + " is a symbolic link";
  }
  // O_NONBLOCK keeps the open from hanging on a FIFO that has the name; the file's type is checked
  // once it is open.
  const int base = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool created = false;
  int makeError = 0;
  if (directory) {
    if (create) {
      // EEXIST is no failure, as the folder may be there already. Another error is kept, because
      // the open below might only say that the folder is missing and hide why it could not be
      // made.
      created = ::mkdirat(dir, name.c_str(), 0700) == 0;
      if (!created && errno != EEXIST) makeError = errno;
    }
    fd.Reset(::openat(dir, name.c_str(), base | O_DIRECTORY | O_RDONLY));
  } else {
    if (create) {
      // O_EXCL tells a file made here from one that was there before, so that only a new one has
      // its mode set below.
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
  // The search starts at 1 to pass the root's slash: /a/b makes /a, then /a/b once no slash is
  // left.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

// Waits until the lock is granted; a signal that interrupts the wait is no failure and starts it
// again.
int Lock(int fd, int how) {
  int rc;
  do {
    rc = ::flock(fd, how);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// The result is part of the names of the files kept, so any change to it would leave existing ones
// unfound.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char ch : bytes) {
    // Through uint8_t, so that a byte from 0x80 up does not spread its sign over the high bits
    // where char is signed.
    hash ^= static_cast<uint8_t>(ch);
    hash *= 0x100000001b3u;
  }
  return hash;
}

}  // namespace

void Descriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string Reason(int error) { return SystemErrorText(error); }

std::string StateFolder(std::string& problem) {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative or empty XDG_STATE_HOME is passed over in favour of HOME, not refused.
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

Refusal OpenStateFolder(bool create, Descriptor& fd, std::string& where) {
  std::string problem;
  where = StateFolder(problem);
  if (where.empty()) return problem;
  // Cuts off the slash and the folder's name, 8 characters: /home/u/.local/state/quorlin gives
  // /home/u/.local/state.
  const std::string parent = where.substr(0, where.size() - kFolderName.size() - 1);
  if (create) {
    if (const int error = MakeFolders(parent); error != 0) return Reason(error);
  }
  // The folders above are the user's own affair (a link there is routine); the
  // folder itself is looked at without following anything.
  Descriptor up(::open(parent.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (up.Get() < 0) return errno == ENOENT && !create ? Refusal() : Reason(errno);
  return OpenIn(up.Get(), std::string(kFolderName), create, true, "folder", fd);
}

Refusal OpenPrivateFile(int dir, const std::string& name, bool create, std::string_view what, Descriptor& fd) {
  return OpenIn(dir, name, create, false, what, fd);
}

Refusal OpenLockedPrivateFile(int dir, const std::string& name, bool create, std::string_view what,
                              Descriptor& fd) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (Refusal problem = OpenPrivateFile(dir, name, create, what, fd)) return problem;
    if (fd.Get() < 0) return std::nullopt;
    if (const int error = Lock(fd.Get(), create ? LOCK_EX : LOCK_SH); error != 0) return Reason(error);
    struct stat held, named;
    if (::fstat(fd.Get(), &held) != 0) return Reason(errno);
    const bool isNamed = ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    // The lock belongs to the open file and not to its name, so only an equal device and inode
    // show that the named file is the locked one.
    if (isNamed && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return std::nullopt;
    if (!isNamed && errno == ENOENT && !create) {
      fd.Reset();
      return std::nullopt;
    }
  }
  return std::string(what) + " keeps being replaced";
}

Refusal OpenStateFileToRead(const std::string& name, std::string_view what, Descriptor& fd, std::string& where) {
  Descriptor dir;
  if (Refusal problem = OpenStateFolder(false, dir, where); problem || dir.Get() < 0) return problem;
  where += "/" + name;
  return OpenLockedPrivateFile(dir.Get(), name, false, what, fd);
}

Refusal ReplacePrivateFile(int dir, const std::string& name, std::string_view bytes, bool& inPlace) {
  inPlace = false;
  const std::string fresh = name + ".new";
  ::unlinkat(dir, fresh.c_str(), 0);
  Descriptor fd(::openat(dir, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.Get() < 0) return Reason(errno);
  int error = ::fchmod(fd.Get(), 0600) == 0 ? 0 : errno;
  if (error == 0) error = WriteWhole(fd.Get(), bytes, 0);
  // Synced before the rename: otherwise a crash could leave the name on a file whose bytes never
  // reached the disk.
  if (error == 0) error = SyncData(fd.Get());
  if (error == 0 && ::renameat(dir, fresh.c_str(), dir, name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(dir, fresh.c_str(), 0);
    return Reason(error);
  }
  inPlace = true;
  // The new name must be as durable as the bytes under it.
  if (::fsync(dir) != 0) return Reason(errno);
  return std::nullopt;
}

std::string StateFileName(const std::string& key, std::string_view suffix) {
  // Sixteen hex digits and the closing zero.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
  // The file's own name, in characters that need no quoting, so that a user can
  // tell the files apart.
  std::string own = key.substr(key.rfind('/') + 1, 48);
  for (char& ch : own) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                       ch == '.' || ch == '-' || ch == '_';
    if (!plain) ch = '_';
  }
  // The key "/home/u/a b.img" with ".journal" gives the hash and then "-a_b.img.journal"; the hash
  // tells apart files of the same name in different folders.
  return std::string(hash) + "-" + own + std::string(suffix);
}

int ReadWhole(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    // Reading at bytes.size() goes on where the last piece ended, whatever the descriptor's own
    // position. A short read is not the end; only 0 bytes is.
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
    // A write that takes nothing and reports no error could repeat for ever, so it ends as a full
    // disk.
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

}  // namespace quor
