// SPDX-License-Identifier: MIT
#include "features/inspector/cursor_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quor {

BytesAhead BytesFromCursor(const Editor& ed, int wanted) {
  const auto& s = ed.State;
  BytesAhead ahead;
  // Keeps every write below inside the 8-byte array, whatever the caller asks for.
  wanted = std::clamp(wanted, 0, static_cast<int>(ahead.Bytes.size()));
  if (s.LoadedPage < 0 || s.CursorOffset < 0 || s.CursorOffset >= s.PageLength) return ahead;
  for (int k = s.CursorOffset; k < s.PageLength && ahead.Count < wanted; ++k) {
    ahead.Bytes[static_cast<size_t>(ahead.Count++)] = s.PageBuffer[static_cast<size_t>(k)];
  }
  // The rest lies on the pages after this one, which only the file holds.
  int64_t at = s.LoadedPage * PAGE_SIZE + s.PageLength;
  // With 8 wanted and 3 left on the page, 5 are read here. When the page gave them all, at equals
  // to and the loop is skipped.
  const int64_t to = std::min(s.FileSize, at + (wanted - ahead.Count));
  while (at < to) {
    const ssize_t n = ::pread(ed.File.Descriptor(), ahead.Bytes.data() + ahead.Count, static_cast<size_t>(to - at),
                              static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of a file now shorter than FileSize; a short read merely goes round again
    // for the rest.
    if (n <= 0) break;
    ahead.Count += static_cast<int>(n);
    at += n;
  }
  return ahead;
}

}  // namespace quor
