// SPDX-License-Identifier: MIT
#pragma once
// Every way the program ends early is a ProgramStop thrown up to main, which
// restores the terminal first and then prints the report on standard error.
#include <string>
#include <string_view>

namespace quor {

class Console;

struct ProgramStop {
  int ExitCode = 0;
  std::string Report;  // a screen text (code page 437), already on the virtual screen
  std::string Detail = {};  // when not empty, standard error gets this screen text instead
};

// The stop for a failed file or directory operation: "Runtime error NNN at PLACE."
// with the error number as exit code.
[[noreturn]] void RuntimeErrorStop(Console& con, int error, std::string_view place);

// The error number used for a write that stored fewer bytes than asked.
constexpr int kShortWriteError = 101;

}  // namespace quor
