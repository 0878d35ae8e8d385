// SPDX-License-Identifier: MIT
#pragma once
// What the parts below the screen may ask of the user, and nothing else: a
// question answered by one key, a line typed at a prompt, a notice, a note,
// progress (with the share done of long work) with ESC taken, a beep. The
// screen implements it on row 23, in the position field and on row 25
// (ScreenUserInterface); the parts below never draw.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quor {

// How a one-key question was answered: Y is yes, ESC is escape, any other key no.
enum class Answer { kYes, kNo, kEscape };

// A line typed at a prompt, as edited, and whether ESC left it.
struct TypedLine {
  std::string Text;
  bool Escaped = false;
};

// Whether Enter may take a typed text; a text it refuses beeps and the prompt stays.
using LineCheck = std::function<bool(const std::string&)>;

// How much of its way long work has gone, once it has run for a while.
struct WorkShare {
  int64_t Reached = 0;      // for the position field
  int64_t Done = 0;         // bytes of the way gone, of Total
  int64_t Total = 0;
  double SecondsLeft = -1;  // at the speed so far; below 0 while nothing is done
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A question on row 23, answered by one key pressed after it appeared.
  virtual Answer Ask(std::string_view question) = 0;
  // A line typed at a prompt on row 23, starting as `offered`, of at most
  // `most` characters.
  virtual TypedLine Type(std::string_view prompt, std::string_view offered, int most,
                         const LineCheck& accept = {}) = 0;

  // Plain words about the file on row 23, with a beep, from the next redraw
  // until the next key. A later notice before then takes its place.
  virtual void Notice(std::string words) = 0;
  // Whether a notice waits to be shown.
  virtual bool NoticeWaiting() const = 0;
  // What a command has to say on row 23 until the next key, in the prompt's
  // colours: a label such as "Not found:", and a text.
  virtual void Note(std::string label, std::string text) = 0;

  // How far long work has come, in the position field.
  virtual void ShowReached(int64_t offset) = 0;
  // The same between pieces of long work, on the terminal at most about 20
  // times a second; true when ESC was typed meanwhile. Other keys typed
  // meanwhile are dropped, and counted.
  virtual bool ReachedAndEscTyped(int64_t offset) = 0;
  // The same for long work that has run for a while, which also shows on row
  // 25 (free while it runs) the share of its way done and the time left.
  virtual bool ShareAndEscTyped(const WorkShare& share) = 0;
  // When long work ends: the keys still waiting are dropped and counted alike.
  virtual void WorkEnded() = 0;

  virtual void Beep() = 0;
};

}  // namespace quor
