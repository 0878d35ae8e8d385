#include "core/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/stop.h"

namespace quor {
namespace {

bool EditableKind(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

}  // namespace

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
  if (::fstat(fd, &info) != 0 || !EditableKind(info.st_mode)) {
    ::close(fd);
    return kNotEditableError;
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

void PageFile::ReadPage(int64_t page, Page& buffer) const {
  const off_t start = static_cast<off_t>(page) * PAGE_SIZE;
  size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::pread(fd_, buffer.data() + got, buffer.size() - got,
                              start + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
}

int PageFile::WritePage(int64_t page, const Page& buffer, int count) const {
  const off_t start = static_cast<off_t>(page) * PAGE_SIZE;
  ssize_t n;
  do {
    n = ::pwrite(fd_, buffer.data(), static_cast<size_t>(count), start);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  return n < count ? kShortWriteError : 0;
}

int PageFile::Sync() const {
  int rc;
  do {
    rc = ::fdatasync(fd_);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

}  // namespace quor
