// SPDX-License-Identifier: MIT
#pragma once
// The file's bytes as the walk through the pages sees them: the page in memory
// from memory, the rest from the file, nothing past FileSize. A copy of what it
// needs is taken when it is made, so that any number of threads can read
// through it while the editor waits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/editor.h"

namespace quor {

// A read starts on the page boundary at or before the bytes wanted, into a
// buffer that does too: a copy out of the page cache that begins in the last
// bytes of a page of the file runs at a third of the speed of one that begins
// on a page. A buffer needs this much room besides the bytes wanted.
inline constexpr size_t kReadAlignment = 4096;

struct FileRead {
  const uint8_t* Data = nullptr;  // inside the buffer given
  size_t Size = 0;                // fewer than asked only where the file has ended
  int Error = 0;                  // the errno of a read that failed, else 0
  int64_t ErrorAt = 0;            // the offset that read began at
};

class FileBytes {
 public:
  explicit FileBytes(const Editor& ed);
  // Another file's first `size` bytes, with no page laid over them.
  FileBytes(int fd, int64_t size);

  // The bytes from `from` on, at most `count`, into buffer (count +
  // kReadAlignment bytes, aligned to kReadAlignment).
  FileRead Read(int64_t from, size_t count, uint8_t* buffer) const;

  int64_t Size() const { return size_; }
  int Descriptor() const { return fd_; }

 private:
  int fd_;
  int64_t size_;
  int64_t pageStart_;  // -1 when no page is in memory
  int16_t pageLength_;
  Page page_;
};

// Each worker's buffer for a walk, aligned for Read. Those of up to
// kMostKeptBufferBytes stay mapped from a worker's first walk on, so that no
// walk pays for fresh pages (about half a millisecond a megabyte); a larger
// one, which only a test's pieces ask for, is mapped for the walk and given back
// after it. A walk on several workers needs kKeptBufferBytes each; one on a
// single worker up to the most, so that the buffers of a walk stay under a
// megabyte either way.
inline constexpr size_t kKeptBufferBytes = size_t{128} << 10;
inline constexpr size_t kMostKeptBufferBytes = size_t{256} << 10;

class WorkerBuffers {
 public:
  WorkerBuffers(int workers, size_t bytesEach);
  ~WorkerBuffers();
  WorkerBuffers(const WorkerBuffers&) = delete;
  WorkerBuffers& operator=(const WorkerBuffers&) = delete;
  uint8_t* For(int worker) const;

 private:
  size_t bytes_;
  std::vector<uint8_t*> own_;  // mapped for this walk alone, when larger than the kept ones
};

// The room one read of `count` bytes needs.
inline constexpr size_t ReadRoom(size_t count) { return count + kReadAlignment; }

}  // namespace quor
