// SPDX-License-Identifier: MIT
#include "compare/comparison.h"

#include "compare/page_differences.h"
#include "core/editor.h"
#include "core/text.h"
#include "pagefile/other_file.h"

namespace quor {

void Comparison::FileOpened(Editor& ed, const std::string&) { RefuseTheSameFile(ed); }

// Runs for each page loaded, so that the marks and the row's tail, which read the other file's
// bytes from the state, speak of the same offsets as the page.
void Comparison::PageLoaded(Editor& ed, int64_t page) {
  if (ed.State.Comparing) LoadOtherPage(ed, page);
}

uint8_t Comparison::ByteMark(const Editor& ed, int offset) const {
  return ed.State.Comparing && DiffersFromOther(ed.State, offset) ? kDifferenceMark : 0;
}

void Comparison::BottomRow(const Editor& ed, BottomRowText& row) const { row.Tail = ComparisonTail(ed.State); }

std::string Comparison::TitleNote(const Editor& ed) const {
  if (!ed.State.Comparing) return {};
  return std::string(AgainstLabel(ed.State)) + ComparedName(ed.State);
}

// Answers for one need only; false for any other need means just that the comparison does not meet
// it.
bool Comparison::Meets(NeedSet need, const Editor& ed) const {
  return need == kNeedsComparedFile && ed.State.Comparing;
}

std::string ComparisonTail(const EditorState& s) {
  if (!s.Comparing) return {};
  const int at = s.CursorOffset;
  const uint8_t other = s.OtherPage[static_cast<size_t>(at)];
  // The byte fetched above counts only below OtherLength. With 10 bytes of the other file on this
  // page, offset 9 shows its value and offset 10 shows dashes.
  const std::string byte = at < s.OtherLength ? HexString(other, 2) + " " + DecimalString(other, 3) : "-- ---";
  return "vs " + byte + "  " + DecimalString(DifferencesOnPage(s), 3) + " diff";
}

}  // namespace quor
