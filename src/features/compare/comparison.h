// SPDX-License-Identifier: MIT
#pragma once
// The comparison with another file (--compare): Ctrl-N and Ctrl-R walk to the
// differences, and the page model's hooks keep it beside the page in memory.
// The edited file must not be the other one; each page loaded brings the other
// file's bytes at the same offsets; a byte that differs is marked; row 25 ends
// with the other file's byte and the page's count; the title bar names it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/feature.h"
#include "features/compare/other_file.h"

namespace quor {

// The mark of a byte that differs from the compared file: a red background,
// which nothing else on the screen has. It goes with either foreground, so a
// changed byte that differs shows both marks.
inline constexpr uint8_t kDifferenceMark = 0x40;

class Comparison : public Feature {
 public:
  // Takes the opened other file in (OpenOtherFile): from here on every page
  // loaded brings its bytes at the same offsets.
  void Start(PageFile other, const std::string& name, int64_t size);
  // The file compared with; none without --compare.
  OtherFile* Other() { return other_ ? &*other_ : nullptr; }
  const OtherFile* Other() const { return other_ ? &*other_ : nullptr; }

  std::vector<Command> Commands() override;
  std::vector<std::string_view> HelpLines() const override;
  void FileOpened(Editor& ed, const std::string& name) override;
  void PageLoaded(Editor& ed, int64_t page) override;
  uint8_t ByteMark(const Editor& ed, int offset) const override;
  void BottomRow(const Editor& ed, BottomRowText& row) const override;
  std::string TitleNote(const Editor& ed) const override;
  bool Meets(NeedSet need, const Editor& ed) const override;

 private:
  std::optional<OtherFile> other_;
};

// "vs 4C  76    3 diff": the other file's byte under the cursor in hexadecimal
// and decimal ("--" and "---" past its end) and how many bytes of the page
// differ from it.
std::string ComparisonTail(const EditorState& s, const OtherFile& other);

}  // namespace quor
