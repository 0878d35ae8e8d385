// SPDX-License-Identifier: MIT
#pragma once
// Row 23 between prompts: the key summary, and in its place what a command has
// left to say, each line until the next key, or what a feature says of the
// byte under the cursor while it stands there.
#include <deque>
#include <string>

#include "core/editor.h"
#include "screen/screen_user_interface.h"

namespace quor {

// Several lines can come of one command (a notice about the file, a search's
// "Not found:", the keys it dropped): they take turns, so that none is lost to
// another.
class Row23Lines {
 public:
  explicit Row23Lines(ScreenUserInterface& ui) : ui_(ui) {}

  // Takes what the commands have left to say since the last call: the notice,
  // the note, and the count of keys dropped at a question or during a search.
  void Collect(Editor& ed);
  bool Waiting() const { return !lines_.empty(); }
  // Shows a line of the command loop's own now, such as a prefix's choices.
  void Show(Editor& ed, std::string text);
  // Shows the next line, or the key summary when none is left; true for a line.
  bool ShowNext(Editor& ed);
  // The key summary, or in its place what a feature says of the byte under
  // the cursor (a marker's number and note).
  void ShowSummary(Editor& ed);

 private:
  struct Line {
    std::string Label;  // shown as a prompt with Text as its field; empty: Text alone
    std::string Text;
    bool Beep = false;
  };
  ScreenUserInterface& ui_;
  std::deque<Line> lines_;
};

}  // namespace quor
