// SPDX-License-Identifier: MIT
#pragma once
// The comparison with another file (--compare) as the page model hears of it:
// the edited file must not be the other one, each page loaded brings the other
// file's bytes at the same offsets, a byte that differs is marked, row 25 ends
// with the other file's byte and the page's count, and the title bar names it.
#include <string>

#include "core/feature.h"

namespace quor {

class Comparison : public Feature {
 public:
  void FileOpened(Editor& ed, const std::string& name) override;
  void PageLoaded(Editor& ed, int64_t page) override;
  uint8_t ByteMark(const Editor& ed, int offset) const override;
  void BottomRow(const Editor& ed, BottomRowText& row) const override;
  std::string TitleNote(const Editor& ed) const override;
  bool Meets(NeedSet need, const Editor& ed) const override;
};

// The mark of a byte that differs from the compared file: a red background,
// which nothing else on the screen has. It goes with either foreground, so a
// changed byte that differs shows both marks.
inline constexpr uint8_t kDifferenceMark = 0x40;

// "vs 4C  76    3 diff": the other file's byte under the cursor in hexadecimal
// and decimal ("--" and "---" past its end) and how many bytes of the page
// differ from it; empty without --compare.
std::string ComparisonTail(const EditorState& s);

}  // namespace quor
