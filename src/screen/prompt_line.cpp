// SPDX-License-Identifier: MIT
#include "screen/prompt_line.h"

#include <algorithm>

#include "core/keys.h"
#include "core/text.h"
#include "screen/writers.h"

namespace quor {
namespace {

// Runs the input field on row 23, for a whole line or a single key. The constructor draws the
// prompt and fixes where the field starts; Run then alternates DrawField and Handle until a key
// ends the input. ShowPromptLine uses the same drawing without reading a key.
constexpr int kRow = 23;
constexpr int kLastColumn = 80;
constexpr uint8_t kControlAttr = 0x78;

class PromptLine {
 public:
  PromptLine(Console& con, int attribute, std::string_view prompt, std::string_view defaultText, int maximum,
             const LineCheck& accept)
      : con_(con), oneKey_(maximum < 2), accept_(accept) {
    BlankBottomRow(con_);
    con_.TextAttr = static_cast<uint8_t>(attribute);
    con_.ConsoleGoTo(3, kRow);
    WriteText(con_, std::string(76, ' '));
    con_.ConsoleGoTo(3, kRow);
    // The prompt must not wrap past the frame on the right.
    WriteText(con_, prompt.substr(0, kLastColumn - 3));
    // Drops the bright bit, so a prompt in attribute 15 has its field in 7.
    fieldAttr_ = static_cast<uint8_t>(attribute & ~8);
    con_.TextAttr = fieldAttr_;
    fieldColumn_ = con_.ConsoleColumn();
    // A field that would pass column 80 is cut to end there.
    maximum_ = oneKey_ ? maximum : std::min(maximum, kLastColumn - fieldColumn_);
    text_ = std::string(defaultText.substr(0, static_cast<size_t>(std::max(maximum_, 0))));
    editPosition_ = static_cast<int>(text_.size()) + 1;
  }

  TypedLine Run() {
    uint8_t key = 0;
    // A question is answered by a key pressed after it appeared, never by one
    // typed ahead of it for something else.
    if (oneKey_) con_.DropWaitingKeys();
    for (;;) {
      DrawField();
      key = con_.ConsoleGetKey();
      const bool done = Handle(key);
      // Cleared only after Handle, so that a character typed first replaces the default text,
      // while a cursor key pressed first keeps it for editing.
      firstKey_ = false;
      if (done || oneKey_) break;
    }
    // Esc comes back as Enter with the escaped flag set, so the caller must look at the flag to
    // tell them apart.
    if (oneKey_) return {std::string(1, static_cast<char>(key == kKeyEsc ? kKeyEnter : UpperCase(key))), escaped_};
    return {text_, escaped_};
  }

  void DrawField() {
    con_.ConsoleGoTo(fieldColumn_, kRow);
    for (char ch : text_) {
      const auto code = static_cast<uint8_t>(ch);
      if (code >= 32) {
        con_.ConsoleWrite(ch);
      } else {
        con_.TextAttr = kControlAttr;
        con_.ConsoleWrite(static_cast<char>(code + 64));
        con_.TextAttr = fieldAttr_;
      }
    }
    // Blanks the rest of the field, wiping characters left from a longer text after a deletion.
    for (int k = static_cast<int>(text_.size()) + 1; k <= maximum_; ++k) con_.ConsoleWrite(' ');
    con_.ConsoleGoTo(fieldColumn_ + editPosition_ - 1, kRow);
  }

 private:
  // Returns true when the key ends the input.
  bool Handle(uint8_t key) {
    switch (key) {
      case kKeyEnter:
        // An empty accept_ lets every text through. A refused one stays in the field for more
        // editing, after a beep.
        if (oneKey_ || !accept_ || accept_(text_)) return true;
        con_.ConsoleWrite('\a');
        return false;
      case kKeyEsc:
        escaped_ = true;
        return true;
      case kKeyCtrlP:
        // The next key goes in as it is, even below 32, where the default case would drop it.
        Insert(con_.ConsoleGetKey());
        return false;
      case kKeyBackspace:
        // The position counts from 1: at 4 in "abc" it becomes 3, and index 2, the "c", is erased.
        if (editPosition_ > 1) text_.erase(static_cast<size_t>(--editPosition_ - 1), 1);
        return false;
      case kKeyExtended:
        // The scan code is read even if nothing handles it; left waiting, it would be taken for a
        // typed character.
        HandleExtended(con_.ConsoleGetKey());
        return false;
      default:
        if (key >= kKeySpace) Insert(key);
        return false;
    }
  }

  void HandleExtended(uint8_t scan) {
    const int length = static_cast<int>(text_.size());
    switch (scan) {
      case kScanHome: editPosition_ = 1; break;
      case kScanEnd: editPosition_ = length + 1; break;
      case kScanLeft: if (editPosition_ > 1) --editPosition_; break;
      case kScanRight: if (editPosition_ <= length) ++editPosition_; break;
      case kScanDel: if (editPosition_ <= length) text_.erase(static_cast<size_t>(editPosition_ - 1), 1); break;
      default: break;
    }
  }

  void Insert(uint8_t ch) {
    if (firstKey_) {
      text_.clear();
      editPosition_ = 1;
    }
    // Also covers a prompt that fills the row and leaves a maximum of 0: nothing can be typed.
    if (static_cast<int>(text_.size()) >= maximum_) return;
    text_.insert(static_cast<size_t>(editPosition_ - 1), 1, static_cast<char>(ch));
    ++editPosition_;
  }

  Console& con_;
  const bool oneKey_;
  // A reference, so the caller's check must outlive this object; both callers below use it within
  // one expression.
  const LineCheck& accept_;
  uint8_t fieldAttr_ = 7;
  int fieldColumn_ = 3;
  int maximum_ = 0;
  std::string text_;
  int editPosition_ = 1;
  bool firstKey_ = true;
  bool escaped_ = false;
};

}  // namespace

TypedLine PromptInput(Console& con, int attribute, std::string_view prompt, std::string_view defaultText, int maximum,
                      const LineCheck& accept) {
  return PromptLine(con, attribute, prompt, defaultText, maximum, accept).Run();
}

void ShowPromptLine(Console& con, int attribute, std::string_view prompt, std::string_view text) {
  // With the text's own length as the maximum, no blanks follow a text that fits.
  PromptLine(con, attribute, prompt, text, static_cast<int>(text.size()), {}).DrawField();
}

}  // namespace quor
