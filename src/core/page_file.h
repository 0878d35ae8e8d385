// SPDX-License-Identifier: MIT
#pragma once
// The edited file at the level of the system: one descriptor, positioned reads and
// writes of a page, never a change of the file's length.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor_state.h"

namespace quor {

// What Open gives for a directory, a FIFO, a socket or a character device.
constexpr int kNotEditableError = -1;

class PageFile {
 public:
  PageFile() = default;
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  // A file opened before the editor exists (the one compared against) moves into it.
  PageFile(PageFile&& from) noexcept;
  PageFile& operator=(PageFile&& from) noexcept;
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

// The place of a runtime error on a page, such as "read of page 3".
std::string PagePlace(std::string_view operation, int64_t page);

// What the look just before a write of a page found.
struct PageLook {
  enum class Found { kReady, kShrunk, kGone };
  Found What = Found::kReady;
  int Error = 0;      // the look itself failed: its errno, and Place says which look
  std::string Place;
  int64_t Length = 0;  // the file's length at the look
};

// Looks at the file for a write of the first count bytes of page: the file still
// covers them, path still names it, and onDisk gets the bytes there.
PageLook LookBeforeWrite(const PageFile& file, const std::string& path, int64_t page, int count, Page& onDisk);

// An exclusive advisory lock on the file (flock), held for the object's
// lifetime: quor runs that save one file take turns from the last look through
// the write and its sync. Other programs do not take it, so the look under it
// still decides. Where the file system has no such locks the turn is not taken.
class WriteTurn {
 public:
  explicit WriteTurn(const PageFile& file);
  ~WriteTurn();
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;

 private:
  int fd_ = -1;  // locked by this turn, or -1
};

// What a write of a page came to.
struct PageWrite {
  int Error = 0;      // 0, or the errno of what failed
  std::string Place;  // what failed, and whether the page is whole again
  // After a failure: the page holds exactly its bytes from before the write
  // (nothing was stored, or what was stored has been put back durably).
  bool OldBytesBack = false;
};

// Writes the first count bytes of bytes on page and makes them durable. A write
// that fails after storing part would leave the page half new, half old: old goes
// back over that part first, once.
PageWrite WritePageDurably(const PageFile& file, int64_t page, const Page& bytes, const Page& old, int count);

// What the last steps of a write in place came to. A range is written a piece
// at a time: what it says of "nothing written" holds from Done on.
struct WriteResult {
  enum class Outcome {
    kWritten,
    kChanged,  // the page no longer holds the bytes from before: nothing written
    kShrunk,   // the file no longer covers the page: nothing written
    kGone,     // the file is no longer at its path: nothing written
    kFailed,   // a look or the write failed: Error and Place say which
    kStopped,  // a range stopped between pieces: ESC, or Why (a feature could not keep a run)
  };
  Outcome What = Outcome::kWritten;
  int Error = 0;
  std::string Place;
  bool OldBytesBack = true;  // for kFailed: the page (the range's piece) holds its bytes from before
  // For a range: its bytes settled (written, or left as they were) from its
  // first in the write's direction, and a feature's refusal for kStopped.
  int64_t Done = 0;
  std::string Why = {};
};

// The last steps of a save or an undo: with the file's write turn held, the
// page is looked at once more and written only if it still holds the first
// count bytes of before; then after's are written and made durable.
WriteResult WriteIfStillAsSeen(const PageFile& file, const std::string& path, int64_t page, int count,
                               const Page& before, const Page& after);

}  // namespace quor
