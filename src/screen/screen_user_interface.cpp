// SPDX-License-Identifier: MIT
#include "screen/screen_user_interface.h"

#include <utility>

#include "screen/bottom_row.h"
#include "screen/frame.h"
#include "screen/prompt_line.h"
#include "screen/work_share_text.h"

namespace quor {
namespace {

// Questions, prompts and what is said on row 23 are in white.
constexpr int kPromptAttr = 15;

}  // namespace

Answer ScreenUserInterface::Ask(std::string_view question) {
  const TypedLine answer = PromptInput(con_, kPromptAttr, question, "", 1);
  // Tested before the text: ESC comes back with Enter's code as its text, which the next line
  // would take for a No.
  if (answer.Escaped) return Answer::kEscape;
  // The key arrives upper-cased, so y and Y both mean yes; every other key, Enter included, means
  // no.
  return answer.Text == "Y" ? Answer::kYes : Answer::kNo;
}

TypedLine ScreenUserInterface::Type(std::string_view prompt, std::string_view offered, int most,
                                    const LineCheck& accept) {
  return PromptInput(con_, kPromptAttr, prompt, offered, most, accept);
}

void ScreenUserInterface::ShowReached(int64_t offset) { ShowOffset(con_, offset); }

bool ScreenUserInterface::ReachedAndEscTyped(int64_t offset) {
  ShowOffset(con_, offset);
  con_.PresentSometimes();
  return con_.TakeTypedKey(kKeyEsc);
}

bool ScreenUserInterface::ShareAndEscTyped(const WorkShare& share) {
  // Row 25 is drawn first, so that the PresentSometimes call inside ReachedAndEscTyped comes after
  // both the share and the offset.
  DrawBottomRow(con_, WorkShareText(share));
  return ReachedAndEscTyped(share.Reached);
}

void ScreenUserInterface::WorkEnded() { con_.DropKeysTypedDuringWork(); }

void ScreenUserInterface::Beep() { con_.ConsoleWrite('\a'); }

// The exchange leaves an empty string behind, which is what makes NoticeWaiting false again.
std::string ScreenUserInterface::TakeNotice() { return std::exchange(notice_, {}); }

// Moving note_ out alone would leave the optional engaged, and the same note would be given twice.
std::optional<RowNote> ScreenUserInterface::TakeNote() { return std::exchange(note_, std::nullopt); }

}  // namespace quor
