// SPDX-License-Identifier: MIT
#pragma once
// The new bytes of a replace-all: its matches as they are at the write, left
// to right and none overlapping another, in the stretches the count found
// them in. Only the matches are read and written; the bytes between them are
// not even read.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/range_source.h"
#include "features/replace/replace_texts.h"
#include "matcher/matcher.h"

namespace quor {

class ReplaceSource : public RangeSource {
 public:
  ReplaceSource(int fd, const ReplaceTexts& texts, std::vector<ByteRange> stretches);
  SourceRead NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const override;
  std::optional<ByteRange> NextChange(int64_t from, int64_t end) const override;
  // How many matches the bytes given so far replace.
  int64_t Replaced() const;

 private:
  const int fd_;
  const ReplaceTexts& texts_;
  const Matcher matcher_;
  const std::vector<ByteRange> stretches_;
  // The write asks for its stretches once, in order, and for the bytes of
  // each once or twice (a journal keeps them before they are written): where
  // the walk through the stretches is, and what each stretch replaced.
  mutable size_t stretch_ = 0;
  mutable int64_t next_ = 0;  // no match may begin before it
  mutable std::map<int64_t, size_t> replaced_;
  mutable std::vector<uint8_t> buffer_;
};

}  // namespace quor
