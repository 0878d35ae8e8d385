// SPDX-License-Identifier: MIT
#include "core/page_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/stop.h"

namespace quor {
namespace {

bool EditableKind(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

}  // namespace

PageFile::PageFile(PageFile&& from) noexcept : fd_(std::exchange(from.fd_, -1)) {}

PageFile& PageFile::operator=(PageFile&& from) noexcept {
  if (this != &from) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(from.fd_, -1);
  }
  return *this;
}

PageFile::~PageFile() {
  if (fd_ >= 0) ::close(fd_);
}

int PageFile::Open(const std::string& path, Access access) {
  // Look before opening: opening a device or a FIFO can have effects of its own.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (!EditableKind(info.st_mode)) return kNotEditableError;
  const int mode = access == Access::kReadOnly ? O_RDONLY : O_RDWR;
  const int fd = ::open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The path may have been replaced since the look; what counts is what was opened.
  const int status = ::fstat(fd, &info) == 0 ? (EditableKind(info.st_mode) ? 0 : kNotEditableError) : errno;
  if (status != 0) {
    ::close(fd);
    return status;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return 0;
}

int PageFile::Length(int64_t& size) const {
  // lseek to the end works for regular files and block devices alike.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return errno;
  size = end;
  return 0;
}

int PageFile::ReadPage(int64_t page, Page& buffer, int wanted, int& got) const {
  const off_t start = static_cast<off_t>(page) * PAGE_SIZE;
  // Read whole and copy only what belongs to the page, so that nothing beyond it
  // (bytes added since the file was opened) lands in buffer.
  Page arrived;
  size_t have = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, arrived.data() + have, arrived.size() - have, start + static_cast<off_t>(have));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    have += static_cast<size_t>(n);
    // At the end of the file the first read is the only one; a read that came
    // short before it is continued.
    if (n == 0 || have >= static_cast<size_t>(wanted)) break;
  }
  got = static_cast<int>(std::min(have, static_cast<size_t>(wanted)));
  std::copy_n(arrived.begin(), got, buffer.begin());
  return 0;
}

int PageFile::WritePage(int64_t page, const Page& buffer, int count, int& stored) const {
  const off_t start = static_cast<off_t>(page) * PAGE_SIZE;
  stored = 0;
  while (stored < count) {
    const ssize_t n = ::pwrite(fd_, buffer.data() + stored, static_cast<size_t>(count - stored),
                               start + static_cast<off_t>(stored));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return kShortWriteError;
    stored += static_cast<int>(n);
  }
  return 0;
}

int PageFile::IsAt(const std::string& path, bool& same) const {
  struct stat opened;
  if (::fstat(fd_, &opened) != 0) return errno;
  struct stat named;
  same = ::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
  return 0;
}

int PageFile::Sync() const {
  int rc;
  do {
    rc = ::fdatasync(fd_);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

std::string PagePlace(std::string_view operation, int64_t page) {
  return std::string(operation) + " of page " + std::to_string(page);
}

PageLook LookBeforeWrite(const PageFile& file, const std::string& path, int64_t page, int count, Page& onDisk) {
  PageLook look;
  const auto failed = [&look](int error, std::string place) {
    look.Error = error;
    look.Place = std::move(place);
    return look;
  };
  if (const int error = file.Length(look.Length); error != 0) return failed(error, "length of the file");
  // In 64 bits a page number from anywhere (a journal's record) can still overflow.
  int64_t end = 0;
  if (page < 0 || __builtin_mul_overflow(page, int64_t{PAGE_SIZE}, &end) || __builtin_add_overflow(end, count, &end) ||
      look.Length < end) {
    look.What = PageLook::Found::kShrunk;
    return look;
  }
  bool atPath = false;
  if (const int error = file.IsAt(path, atPath); error != 0) return failed(error, "status of the file");
  if (!atPath) {
    look.What = PageLook::Found::kGone;
    return look;
  }
  int got = 0;
  if (const int error = file.ReadPage(page, onDisk, count, got); error != 0) {
    return failed(error, PagePlace("read", page));
  }
  if (got < count) look.What = PageLook::Found::kShrunk;
  return look;
}

WriteTurn::WriteTurn(const PageFile& file) {
  int rc;
  do {
    rc = ::flock(file.Descriptor(), LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) fd_ = file.Descriptor();
}

WriteTurn::~WriteTurn() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

PageWrite WritePageDurably(const PageFile& file, int64_t page, const Page& bytes, const Page& old, int count) {
  PageWrite done;
  int stored = 0;
  if (const int error = file.WritePage(page, bytes, count, stored); error != 0) {
    done.Error = error;
    done.Place = PagePlace("write", page);
    done.OldBytesBack = stored == 0;
    if (stored > 0) {
      int restored = 0;
      done.OldBytesBack = file.WritePage(page, old, stored, restored) == 0 && file.Sync() == 0;
      done.Place +=
          done.OldBytesBack ? "; its old bytes are back" : "; " + std::to_string(stored) + " of its bytes are new";
    }
    return done;
  }
  if (const int error = file.Sync(); error != 0) {
    done.Error = error;
    done.Place = PagePlace("sync", page);
  }
  return done;
}

WriteResult WriteIfStillAsSeen(const PageFile& file, const std::string& path, int64_t page, int count,
                               const Page& before, const Page& after) {
  using Outcome = WriteResult::Outcome;
  WriteResult done;
  const WriteTurn turn(file);
  Page onDisk{};
  const PageLook look = LookBeforeWrite(file, path, page, count, onDisk);
  if (look.Error != 0) {
    done.What = Outcome::kFailed;
    done.Error = look.Error;
    done.Place = look.Place;
  } else if (look.What != PageLook::Found::kReady) {
    done.What = look.What == PageLook::Found::kShrunk ? Outcome::kShrunk : Outcome::kGone;
  } else if (!std::equal(before.begin(), before.begin() + count, onDisk.begin())) {
    // Another program wrote since the bytes from before were read: they are
    // not what the write would go over.
    done.What = Outcome::kChanged;
  } else if (const PageWrite write = WritePageDurably(file, page, after, before, count); write.Error != 0) {
    done.What = Outcome::kFailed;
    done.Error = write.Error;
    done.Place = write.Place;
    done.OldBytesBack = write.OldBytesBack;
  }
  return done;
}

}  // namespace quor
