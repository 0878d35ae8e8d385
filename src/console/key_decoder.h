// SPDX-License-Identifier: MIT
#pragma once
// Turns what curses reads from the terminal into PC key codes.
#include <optional>
#include <utility>
#include <vector>

#include "console/terminal.h"

typedef struct _win_st WINDOW;

namespace quor {

// How long the rest of an escape sequence may take to arrive after its ESC.
constexpr int kEscDelayMs = 25;

class KeyDecoder {
 public:
  struct Result {
    enum class Kind {
      kTimeout,  // nothing arrived in time
      kKey,      // Key holds the key
      kNothing,  // something arrived that gives no key
      kResize,   // the terminal changed its size
      kGone,     // the terminal has gone away: hung up, or its reads fail for good
    };
    Kind What = Kind::kTimeout;
    PcKey Key{};
  };

  // Reads from window, whose screen must be the current one (and loaded with
  // extended names, for the modified keys) and reads inputFd. Before the first
  // key it switches the keypad on and teaches the screen the sequences common
  // terminals send that its terminfo entry lacks.
  KeyDecoder(WINDOW* window, int inputFd);

  // The next key, waiting at most waitMs for it (0: only what is already there).
  Result Next(int waitMs);

 private:
  struct Raw {
    // kDropped: bytes that make no character of the locale, left out.
    enum class Kind { kNone, kChar, kCode, kGone, kDropped } What = Kind::kNone;
    int Value = 0;  // a Unicode character or a curses key code
  };

  void BindSequences();
  Raw Read(int waitMs);
  int ReadByte(int waitMs);
  Raw Character(int firstByte);
  Result FromChar(int ch);
  Result FromCode(int code) const;
  Result AfterEscape();
  void SkipSequence(int introducer);

  bool InputGone();

  WINDOW* window_;
  int inputFd_;
  // The curses code of Shift-F7 in this screen's entry; Shift-F8 is the next.
  int shiftF7Code_;
  std::optional<Raw> pushedBack_;
  // A byte read that begins what comes next, not the broken character before it.
  std::optional<int> pendingByte_;
  // Reads in a row that gave nothing although bytes were waiting: reads that fail.
  int failedReads_ = 0;
  // Key codes of this screen that mean a PC key curses has no name for.
  std::vector<std::pair<int, PcKey>> boundCodes_;
  bool bound_ = false;
};

}  // namespace quor
