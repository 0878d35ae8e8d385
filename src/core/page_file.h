#pragma once
// The edited file at the level of the system: one descriptor, positioned reads and
// writes of a page, never a change of the file's length.
#include <cstdint>
#include <string>

#include "core/editor_state.h"

namespace quor {

// What Open gives for a directory, a FIFO, a socket or a character device.
constexpr int kNotEditableError = -1;

class PageFile {
 public:
  PageFile() = default;
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile();

  enum class Access { kReadWrite, kReadOnly };

  // Opens an existing regular file or block device. Never blocks (FIFOs,
  // devices). Returns 0, an errno, or kNotEditableError for any other kind.
  int Open(const std::string& path, Access access = Access::kReadWrite);
  bool IsOpen() const { return fd_ >= 0; }

  // The length in bytes. Returns 0 or an errno.
  int Length(int64_t& size) const;

  // Reads up to `wanted` bytes of the page into the start of buffer and sets got
  // to how many came; fewer means the file now ends sooner. The rest of buffer
  // keeps its bytes. Returns 0 or an errno.
  int ReadPage(int64_t page, Page& buffer, int wanted, int& got) const;

  // Writes the first count bytes of buffer at the page's offset, continuing a
  // write that stored only part; stored says how many are in place. Returns 0, an
  // errno, or kShortWriteError when a write stored nothing.
  int WritePage(int64_t page, const Page& buffer, int count, int& stored) const;

  // Whether path still names the open file (same device and inode). A path that
  // cannot be looked at names nothing. Returns 0 or the errno of the open file's
  // own status.
  int IsAt(const std::string& path, bool& same) const;

  // Makes what was written durable. Returns 0 or an errno.
  int Sync() const;

  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace quor
