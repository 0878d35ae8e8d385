#include "editor/block_search.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "pagefile/page_access.h"
#include "screen/frame.h"

namespace quor {
namespace {

constexpr size_t kBlock = 1 << 20;
constexpr uint8_t kEscape = 27;

// Reads up to count bytes at offset; a failed read counts as the end of the file,
// as it does for a page.
size_t ReadBlock(const PageFile& file, int64_t offset, uint8_t* into, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(file.Descriptor(), into + got, count - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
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

}  // namespace

void SearchRestOfFile(Editor& ed) {
  auto& s = ed.State;
  const std::string& text = s.SearchText;
  const size_t n = text.size();
  const int64_t pageStart = s.CurrentPage * PAGE_SIZE;
  static std::vector<uint8_t> buffer;
  buffer.resize(kBlock + n + PAGE_SIZE);

  // The rest of the page comes from memory, as the step-by-step walk sees it.
  int64_t windowStart = pageStart + s.CursorOffset + 1;
  size_t have = 0;
  for (int k = s.CursorOffset + 1; k < s.PageLength; ++k) buffer[have++] = s.PageBuffer[static_cast<size_t>(k)];
  int64_t fileNext = pageStart + s.PageLength;

  for (;;) {
    // Never past FileSize: bytes another program has added since the file was
    // opened are on no page the editor can show.
    const int64_t left = s.FileSize - fileNext;
    const size_t got = left > 0 ? ReadBlock(ed.File, fileNext, buffer.data() + have,
                                            static_cast<size_t>(std::min<int64_t>(left, kBlock)))
                                : 0;
    have += got;
    fileNext += static_cast<int64_t>(got);
    if (have >= n) {
      const void* hit = ::memmem(buffer.data(), have, text.data(), n);
      if (hit != nullptr) {
        return PlaceCursorAt(ed, windowStart + (static_cast<const uint8_t*>(hit) - buffer.data()));
      }
    }
    if (got == 0) return PlaceCursorAt(ed, s.FileSize - 1);
    // Every start before the kept tail has been tried in full.
    const size_t keep = have < n - 1 ? have : n - 1;
    std::memmove(buffer.data(), buffer.data() + (have - keep), keep);
    windowStart += static_cast<int64_t>(have - keep);
    have = keep;
    ShowOffset(ed, windowStart);
    ed.Con.PresentSometimes();
    if (ed.Con.TakeTypedKey(kEscape)) return PlaceCursorAt(ed, windowStart - 1);
  }
}

}  // namespace quor
