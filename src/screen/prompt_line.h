// SPDX-License-Identifier: MIT
#pragma once
// Every question and every typed text goes through the one-line editor on row 23.
#include <string_view>

#include "console/console.h"
#include "core/user_interface.h"

namespace quor {

// Asks on row 23: the prompt at column 3 in `attribute`, then a field of at most
// `maximum` characters starting as `defaultText`. A maximum below 2 takes one key,
// upper-cased, as the answer (ESC gives Enter's code). ESC ends the input with
// the text as edited. Where `accept` is given, Enter on a text it refuses beeps
// and the field stays open.
TypedLine PromptInput(Console& con, int attribute, std::string_view prompt, std::string_view defaultText, int maximum,
                      const LineCheck& accept = {});

// Draws a prompt and a text on row 23 as PromptInput shows them, without
// waiting for a key: for what a command has to say, such as "Not found:".
void ShowPromptLine(Console& con, int attribute, std::string_view prompt, std::string_view text);

}  // namespace quor
