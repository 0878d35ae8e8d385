// SPDX-License-Identifier: MIT
#pragma once
// Every question and every typed text goes through the one-line editor on row 23.
#include <functional>
#include <string>
#include <string_view>

#include "core/editor.h"

namespace quor {

// Asks on row 23: the prompt at column 3 in `attribute`, then a field of at most
// `maximum` characters starting as `defaultText`. A maximum below 2 takes one key,
// upper-cased, as the answer. ESC sets InputAborted and returns the text as edited.
// Where `accept` is given, Enter on a text it refuses beeps and the field stays open.
std::string PromptInput(Editor& ed, int attribute, std::string_view prompt,
                        std::string_view defaultText, int maximum,
                        const std::function<bool(const std::string&)>& accept = {});

// Draws a prompt and a text on row 23 as PromptInput shows them, without
// waiting for a key: for what a command has to say, such as "Not found:".
void ShowPromptLine(Editor& ed, int attribute, std::string_view prompt, std::string_view text);

// True when a one-key answer means yes.
inline bool IsYes(const std::string& answer) { return answer == "Y"; }

}  // namespace quor
