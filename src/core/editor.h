// SPDX-License-Identifier: MIT
#pragma once
// One run of the editor: the shared state, the edited file, the command table,
// the seam to the user, and the console the screen draws on. Only the screen,
// the editor and the chooser include console/console.h to draw; the rest asks
// the user through Ui.
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/editor_state.h"
#include "core/page_file.h"
#include "core/user_interface.h"

namespace quor {

class Console;
class Feature;

struct Editor {
  Editor(Console& console, UserInterface& ui) : Con(console), Ui(ui) {}
  Console& Con;
  UserInterface& Ui;
  EditorState State;
  PageFile File;
  CommandTable Commands;
  std::vector<Feature*> Features;  // installed by the wiring, in its order

  // The seam's questions with the design's rule that ESC at any prompt sets InputAborted.
  Answer Ask(std::string_view question) {
    const Answer answer = Ui.Ask(question);
    State.InputAborted = answer == Answer::kEscape;
    return answer;
  }
  TypedLine Type(std::string_view prompt, std::string_view offered, int most, const LineCheck& accept = {}) {
    TypedLine typed = Ui.Type(prompt, offered, most, accept);
    State.InputAborted = typed.Escaped;
    return typed;
  }
};

}  // namespace quor
