// SPDX-License-Identifier: MIT
#include "core/stop.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/cp437.h"
#include "core/system_error.h"

namespace quor {

constexpr size_t kMessageWidth = 80;

void RuntimeErrorStop(int error, std::string_view place) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", error);
  const std::string report = std::string("Runtime error ") + number + " at " + std::string(place) + ".";
  // The screen keeps the designed text; standard error, read after the end,
  // also says in the system's words what the number means.
  const std::string words = error == kShortWriteError ? "A write stored no byte" : SystemErrorText(error);
  throw ProgramStop{error, report, report + " " + ToScreenText(words) + "."};
}

void FatalError(std::string_view message, int exitCode, std::string detail) {
  throw ProgramStop{exitCode, std::string(message.substr(0, kMessageWidth)), std::move(detail), true};
}

}  // namespace quor
