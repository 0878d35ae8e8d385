// SPDX-License-Identifier: MIT
#pragma once
// Every way the program ends early is a ProgramStop thrown up to main, which
// restores the terminal first and then prints the report on standard error.
// Nothing that throws it draws: the run's catch writes the report on the
// bottom line of the screen (ShowStopMessage), as the design shows it.
#include <string>
#include <string_view>

namespace quor {

struct ProgramStop {
  int ExitCode = 0;
  std::string Report;       // a screen text (code page 437) for the bottom line; empty: nothing to show
  std::string Detail = {};  // when not empty, standard error gets this screen text instead
  bool Bell = false;        // the program's own messages come with a bell
  bool Shown = false;       // the console has shown it already where it happened (the break's "^C")
};

// The stop for a failed file or directory operation: "Runtime error NNN at PLACE."
// with the error number as exit code. Standard error also gets the system's words.
[[noreturn]] void RuntimeErrorStop(int error, std::string_view place);

// The stop for the program's own messages ("Usage: QUOR <filename>", "Could
// not open ..."): the message cut to 80 characters, with a bell. Standard error
// gets detail (a screen text) in its place when it is not empty.
[[noreturn]] void FatalError(std::string_view message, int exitCode = 0, std::string detail = {});

// The error number used for a write that stored fewer bytes than asked.
constexpr int kShortWriteError = 101;

}  // namespace quor
