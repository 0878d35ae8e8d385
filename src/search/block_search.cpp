#include "search/block_search.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "console/stop.h"
#include "pagefile/page_access.h"
#include "screen/frame.h"
#include "search/match_starts.h"

namespace quor {
namespace {

constexpr uint8_t kEscape = 27;

// The block lives only while a search runs. It is mapped for it and unmapped
// after, so that its memory goes back to the system at once: a freed heap block
// of this size may stay with the process.
class BlockBuffer {
 public:
  explicit BlockBuffer(size_t size) : size_(size) {
    void* bytes = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(bytes);
  }
  ~BlockBuffer() { ::munmap(bytes_, size_); }
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;
  uint8_t* Data() const { return bytes_; }

 private:
  size_t size_;
  uint8_t* bytes_ = nullptr;
};

// A copy out of the page cache that begins in the last bytes of a page of the
// file runs at a third of the speed of one that begins on a page: reads begin on
// the page boundary at or before the bytes wanted, into a buffer that does too.
constexpr int64_t kReadAlignment = 4096;

struct Bytes {
  const uint8_t* Data;
  size_t Size;
};

// The file's bytes from `from` as the walk through the pages sees them: the page
// in memory from memory, the rest from the file, and nothing past FileSize, since
// bytes another program has added since the file was opened are on no page the
// editor can show. Fewer than `count` only where the file has ended.
Bytes ReadBytes(Editor& ed, int64_t from, size_t count, uint8_t* buffer) {
  const auto& s = ed.State;
  const int64_t readFrom = from - from % kReadAlignment;
  const int64_t end = std::min(s.FileSize, from + static_cast<int64_t>(count));
  const size_t wanted = static_cast<size_t>(std::max<int64_t>(end - readFrom, 0));
  size_t got = 0;
  while (got < wanted) {
    const int64_t at = readFrom + static_cast<int64_t>(got);
    const ssize_t n = ::pread(ed.File.Descriptor(), buffer + got, wanted - got, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // A read that fails is not the end of the file: saying "no match" would be a lie.
    if (n < 0) RuntimeErrorStop(ed.Con, errno, "read of page " + std::to_string(at / PAGE_SIZE));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  const int64_t gotEnd = readFrom + static_cast<int64_t>(got);
  const int64_t pageStart = s.LoadedPage * PAGE_SIZE;
  const int64_t overlapFrom = std::max(readFrom, pageStart);
  const int64_t overlapTo = std::min(gotEnd, pageStart + s.PageLength);
  if (s.LoadedPage >= 0 && overlapFrom < overlapTo) {
    std::memcpy(buffer + (overlapFrom - readFrom), s.PageBuffer.data() + (overlapFrom - pageStart),
                static_cast<size_t>(overlapTo - overlapFrom));
  }
  return Bytes{buffer + (from - readFrom), static_cast<size_t>(std::max<int64_t>(gotEnd - from, 0))};
}

std::optional<size_t> FirstMatch(const uint8_t* block, size_t size, const std::string& text) {
  const void* hit = ::memmem(block, size, text.data(), text.size());
  if (hit == nullptr) return std::nullopt;
  return static_cast<size_t>(static_cast<const uint8_t*>(hit) - block);
}

// memmem is the fastest scan there is, and only the block that holds the match
// can have several, so going through that one's matches in order costs little.
std::optional<size_t> LastMatch(const uint8_t* block, size_t size, const std::string& text) {
  std::optional<size_t> last;
  for (size_t from = 0; size - from >= text.size();) {
    const std::optional<size_t> hit = FirstMatch(block + from, size - from, text);
    if (!hit) break;
    last = from + *hit;
    from = *last + 1;
  }
  return last;
}

void PlaceCursorAt(Editor& ed, int64_t offset) {
  auto& s = ed.State;
  const int64_t page = offset / PAGE_SIZE;
  GoToPage(ed, page);
  s.CurrentPage = page;
  s.CursorOffset = static_cast<int16_t>(offset % PAGE_SIZE);
  s.CursorColumn = static_cast<int16_t>(s.CursorOffset % 8);
  s.CursorRow = static_cast<int16_t>(s.CursorOffset / 8);
}

// Shows how far the search has come; true when the user has typed ESC meanwhile.
bool StopWanted(Editor& ed, int64_t reached) {
  ShowOffset(ed, reached);
  ed.Con.PresentSometimes();
  return ed.Con.TakeTypedKey(kEscape);
}

int64_t CursorAt(const EditorState& s) { return s.CurrentPage * PAGE_SIZE + s.CursorOffset; }

// A block of starts, the text's further bytes after the last, and what the read
// takes in before the first to begin on a page boundary.
size_t BufferSize(size_t blockBytes, int64_t reach) {
  return blockBytes + static_cast<size_t>(reach) + static_cast<size_t>(kReadAlignment);
}

}  // namespace

void SearchRestOfFile(Editor& ed, size_t blockBytes) {
  auto& s = ed.State;
  const std::string& text = s.SearchText;
  const auto reach = static_cast<int64_t>(text.size()) - 1;
  const auto block = static_cast<int64_t>(blockBytes);
  // A start past this runs over the end of the file.
  const int64_t startLimit = s.FileSize - reach;
  MatchStarts starts(ed.File.Descriptor(), text);
  const BlockBuffer buffer(BufferSize(blockBytes, reach));
  int64_t next = CursorAt(s) + 1;  // every start before it has been tried
  while (const std::optional<StartRun> run = starts.From(next, startLimit)) {
    next = run->Begin;
    while (next < run->End) {
      const int64_t stop = std::min(run->End, next + block);
      const auto wanted = static_cast<size_t>(stop - next + reach);
      const Bytes bytes = ReadBytes(ed, next, wanted, buffer.Data());
      if (const auto hit = FirstMatch(bytes.Data, bytes.Size, text)) {
        return PlaceCursorAt(ed, next + static_cast<int64_t>(*hit));
      }
      if (bytes.Size < wanted) return PlaceCursorAt(ed, s.FileSize - 1);
      next = stop;
      if (StopWanted(ed, next)) return PlaceCursorAt(ed, next - 1);
    }
  }
  PlaceCursorAt(ed, s.FileSize - 1);
}

void SearchFileBackward(Editor& ed, size_t blockBytes) {
  auto& s = ed.State;
  const std::string& text = s.SearchText;
  const auto reach = static_cast<int64_t>(text.size()) - 1;
  const auto block = static_cast<int64_t>(blockBytes);
  MatchStarts starts(ed.File.Descriptor(), text);
  const BlockBuffer buffer(BufferSize(blockBytes, reach));
  // Every start from here on has been tried, or runs over the end of the file.
  int64_t below = std::min(CursorAt(s), s.FileSize - reach);
  while (const std::optional<StartRun> run = starts.Before(below, block)) {
    below = run->End;
    while (below > run->Begin) {
      const int64_t from = std::max(run->Begin, below - block);
      const Bytes bytes = ReadBytes(ed, from, static_cast<size_t>(below - from + reach), buffer.Data());
      if (const auto hit = LastMatch(bytes.Data, bytes.Size, text)) {
        return PlaceCursorAt(ed, from + static_cast<int64_t>(*hit));
      }
      below = from;
      if (StopWanted(ed, below)) return PlaceCursorAt(ed, below);
    }
  }
  PlaceCursorAt(ed, 0);
}

}  // namespace quor
