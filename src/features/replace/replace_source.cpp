// SPDX-License-Identifier: MIT
#include "features/replace/replace_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/page_file.h"
#include "core/stop.h"
#include "pagefile/range_write.h"

namespace quor {

ReplaceSource::ReplaceSource(int fd, const ReplaceTexts& texts, std::vector<ByteRange> stretches)
    : fd_(fd), texts_(texts), matcher_(SearchPattern(texts.From, texts.FromAny)), stretches_(std::move(stretches)) {}

SourceRead ReplaceSource::NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const {
  std::copy(now.begin(), now.end(), out.begin());
  // The same bytes give the same answer both times they are asked for.
  replaced_[at] = ReplaceWithin(matcher_, texts_, out);
  return {};
}

int64_t ReplaceSource::Replaced() const {
  int64_t count = 0;
  for (const auto& [at, replaced] : replaced_) count += static_cast<int64_t>(replaced);
  return count;
}

// The next matches, as many as one chunk of the write holds, each wholly
// inside it; a piece asks for those that begin in it.
std::optional<ByteRange> ReplaceSource::NextChange(int64_t from, int64_t end) const {
  const auto n = static_cast<int64_t>(texts_.Length());
  next_ = std::max(next_, from);
  while (stretch_ < stretches_.size()) {
    const ByteRange& stretch = stretches_[stretch_];
    const int64_t begin = std::max(next_, stretch.Offset), stop = stretch.Offset + stretch.Length;
    if (stop - begin < n) {
      ++stretch_;
      continue;
    }
    if (begin >= end) return std::nullopt;
    const int64_t length = std::min(stop - begin, static_cast<int64_t>(kRangeChunk));
    buffer_.resize(static_cast<size_t>(length));
    for (size_t got = 0; got < buffer_.size();) {
      const ssize_t read = ::pread(fd_, buffer_.data() + got, buffer_.size() - got,
                                   static_cast<off_t>(begin + static_cast<int64_t>(got)));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) {
        // The write reads these bytes itself, and says what became of it.
        next_ = begin + length;
        return ByteRange{begin, length};
      }
      got += static_cast<size_t>(read);
    }
    const auto starts = static_cast<size_t>(length - n + 1);
    std::optional<int64_t> first;
    int64_t last = 0;
    for (size_t at = 0; const std::optional<size_t> found = FirstFrom(matcher_, buffer_.data(), at, starts);) {
      const int64_t match = begin + static_cast<int64_t>(*found);
      if (match >= end) {
        // The next piece begins with it.
        if (!first) {
          next_ = match;
          return std::nullopt;
        }
        break;
      }
      if (!first) first = match;
      last = match;
      at = *found + static_cast<size_t>(n);
    }
    if (first) {
      next_ = last + n;
      return ByteRange{*first, next_ - *first};
    }
    // None here: the search goes on from the first start not tried.
    next_ = begin + static_cast<int64_t>(starts);
    if (begin + length == stop) ++stretch_;
  }
  return std::nullopt;
}

}  // namespace quor
