// SPDX-License-Identifier: MIT
#include "screen/writers.h"

namespace quor {

constexpr size_t kMaxText = 80;

// substr stops at the text's end: 30 characters pass whole, 100 lose their last 20.
void WriteText(Console& con, std::string_view text) { con.ConsoleWrite(text.substr(0, kMaxText)); }

void WriteLine(Console& con, std::string_view text) {
  WriteText(con, text);
  con.ConsoleWriteLine();
}

}  // namespace quor
