// SPDX-License-Identifier: MIT
#include "filewalk/file_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace quor {

FileBytes::FileBytes(const Editor& ed)
    : fd_(ed.File.Descriptor()),
      size_(ed.State.FileSize),
      pageStart_(ed.State.LoadedPage >= 0 ? ed.State.LoadedPage * PAGE_SIZE : -1),
      pageLength_(ed.State.PageLength),
      page_(ed.State.PageBuffer) {}

FileBytes::FileBytes(int fd, int64_t size) : fd_(fd), size_(size), pageStart_(-1), pageLength_(0), page_{} {}

FileRead FileBytes::Read(int64_t from, size_t count, uint8_t* buffer) const {
  const auto alignment = static_cast<int64_t>(kReadAlignment);
  const int64_t readFrom = from - from % alignment;
  // Bytes another program has added since the file was opened are on no page
  // the editor can show.
  const int64_t end = std::min(size_, from + static_cast<int64_t>(count));
  const size_t wanted = static_cast<size_t>(std::max<int64_t>(end - readFrom, 0));
  size_t got = 0;
  while (got < wanted) {
    const int64_t at = readFrom + static_cast<int64_t>(got);
    const ssize_t n = ::pread(fd_, buffer + got, wanted - got, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileRead{nullptr, 0, errno, at};
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  const int64_t gotEnd = readFrom + static_cast<int64_t>(got);
  if (pageStart_ >= 0) {
    const int64_t overlapFrom = std::max(readFrom, pageStart_);
    const int64_t overlapTo = std::min(gotEnd, pageStart_ + pageLength_);
    if (overlapFrom < overlapTo) {
      std::memcpy(buffer + (overlapFrom - readFrom), page_.data() + (overlapFrom - pageStart_),
                  static_cast<size_t>(overlapTo - overlapFrom));
    }
  }
  return FileRead{buffer + (from - readFrom), static_cast<size_t>(std::max<int64_t>(gotEnd - from, 0)), 0, 0};
}

namespace {

uint8_t* Mapped(size_t bytes) {
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  return static_cast<uint8_t*>(mapped);
}

struct KeptBuffer {
  uint8_t* Bytes;
  size_t Size;
};

// The kept buffers, one for each worker that has walked, as large as the most
// a walk has asked of it; never given back.
std::vector<KeptBuffer>& Kept() {
  static auto* const kept = new std::vector<KeptBuffer>();
  return *kept;
}

}  // namespace

WorkerBuffers::WorkerBuffers(int workers, size_t bytesEach)
    : bytes_((bytesEach + kReadAlignment - 1) / kReadAlignment * kReadAlignment) {
  // Mapped here, where a failure can be reported; a page takes memory only once
  // a read writes to it.
  const auto count = static_cast<size_t>(workers);
  if (bytes_ > kMostKeptBufferBytes) {
    own_.assign(count, nullptr);
    for (uint8_t*& buffer : own_) buffer = Mapped(bytes_);
    return;
  }
  const size_t size = std::max(bytes_, kKeptBufferBytes);
  for (size_t k = 0; k < count; ++k) {
    if (Kept().size() <= k) Kept().push_back(KeptBuffer{Mapped(size), size});
    KeptBuffer& kept = Kept()[k];
    if (kept.Size < size) {
      // The larger one is mapped first, so that a failure leaves the old one.
      uint8_t* larger = Mapped(size);
      ::munmap(kept.Bytes, kept.Size);
      kept = KeptBuffer{larger, size};
    }
  }
}

WorkerBuffers::~WorkerBuffers() {
  for (uint8_t* buffer : own_) {
    if (buffer != nullptr) ::munmap(buffer, bytes_);
  }
}

uint8_t* WorkerBuffers::For(int worker) const {
  const auto at = static_cast<size_t>(worker);
  return own_.empty() ? Kept()[at].Bytes : own_[at];
}

}  // namespace quor
