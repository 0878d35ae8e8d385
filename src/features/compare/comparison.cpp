// SPDX-License-Identifier: MIT
#include "features/compare/comparison.h"

#include <utility>

#include "core/editor.h"
#include "core/text.h"
#include "features/compare/difference_keys.h"
#include "features/compare/page_differences.h"

namespace quor {

// Connects an optional second file to the editor's hooks, which do nothing or give an empty result
// until one is held. Start must come before the edited file is opened, or FileOpened has nothing
// to check. PageLoaded then brings in the other file's bytes, which the marks and the bottom row
// rely on, so it must run before they are drawn.
void Comparison::Start(PageFile other, const std::string& name, int64_t size) {
  other_.emplace(std::move(other), name, size);
}

std::vector<Command> Comparison::Commands() {
  const NeedSet needs = kNeedsComparedFile | kNeedsByte;
  // The handlers use other_ unchecked: kNeedsComparedFile, answered by Meets, has to keep them
  // from running without a file.
  return {
      {OnKey(Plain(kKeyCtrlN)), needs, [this](Editor& ed) { NextDifference(ed, *other_); }, "Ctrl-N", "Ctrl-N"},
      {OnKey(Plain(kKeyCtrlR)), needs, [this](Editor& ed) { PreviousDifference(ed, *other_); }, "Ctrl-R", "Ctrl-R"},
  };
}

std::vector<std::string_view> Comparison::HelpLines() const {
  return {"", "   Ctrl-N/Ctrl-R : with -c, next/previous difference"};
}

void Comparison::FileOpened(Editor& ed, const std::string&) {
  if (other_) other_->RefuseTheSameFile(ed);
}

void Comparison::PageLoaded(Editor& ed, int64_t page) {
  if (other_) other_->Load(ed, page);
}

uint8_t Comparison::ByteMark(const Editor& ed, int offset) const {
  return other_ && DiffersFromOther(ed.State, *other_, offset) ? kDifferenceMark : 0;
}

void Comparison::BottomRow(const Editor& ed, BottomRowText& row) const {
  if (other_) row.Tail = ComparisonTail(ed.State, *other_);
}

std::string Comparison::TitleNote(const Editor& ed) const {
  if (!other_) return {};
  return std::string(AgainstLabel(ed.State.ReadOnly)) + other_->ShownName(ed.State.ReadOnly);
}

// Compares the whole value, so two needs joined together give false even with a file held.
bool Comparison::Meets(NeedSet need, const Editor&) const { return need == kNeedsComparedFile && other_; }

std::string ComparisonTail(const EditorState& s, const OtherFile& other) {
  const int at = s.CursorOffset;
  const uint8_t byte = other.PageBytes()[static_cast<size_t>(at)];
  // The dashes take the same six columns as "4C  76", so the count after them stays in place.
  const std::string shown = at < other.Length() ? HexString(byte, 2) + " " + DecimalString(byte, 3) : "-- ---";
  return "vs " + shown + "  " + DecimalString(DifferencesOnPage(s, other), 3) + " diff";
}

}  // namespace quor
