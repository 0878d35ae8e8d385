// SPDX-License-Identifier: MIT
#pragma once
// The seam to the user as the screen gives it: questions and typed lines on the
// prompt line, notices and notes on row 23 (which the command loop shows
// between keys), progress in the position field, and long work's share done
// on row 25, which the command loop draws again before the next key.
#include <optional>
#include <string>

#include "console/console.h"
#include "core/user_interface.h"

namespace quor {

// A line that a command leaves on row 23 in place of the key summary until the
// next key, in the prompt's colours: a label such as "Not found:", and a text.
struct RowNote {
  std::string Label;
  std::string Text;
};

class ScreenUserInterface : public UserInterface {
 public:
  explicit ScreenUserInterface(Console& con) : con_(con) {}

  Answer Ask(std::string_view question) override;
  TypedLine Type(std::string_view prompt, std::string_view offered, int most, const LineCheck& accept) override;
  void Notice(std::string words) override { notice_ = std::move(words); }
  bool NoticeWaiting() const override { return !notice_.empty(); }
  void Note(std::string label, std::string text) override { note_ = RowNote{std::move(label), std::move(text)}; }
  void ShowReached(int64_t offset) override;
  bool ReachedAndEscTyped(int64_t offset) override;
  bool ShareAndEscTyped(const WorkShare& share) override;
  void WorkEnded() override;
  void Beep() override;

  // For the command loop, which shows them: the notice and the note left since
  // the last call, each given once.
  std::string TakeNotice();
  std::optional<RowNote> TakeNote();
  // What they are until then.
  const std::string& PendingNotice() const { return notice_; }
  const std::optional<RowNote>& PendingNote() const { return note_; }

 private:
  Console& con_;
  std::string notice_;
  std::optional<RowNote> note_;
};

}  // namespace quor
