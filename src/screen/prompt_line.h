#pragma once
// Every question and every typed text goes through the one-line editor on row 23.
#include <string>
#include <string_view>

#include "core/editor.h"

namespace quor {

// Asks on row 23: the prompt at column 3 in `attribute`, then a field of at most
// `maximum` characters starting as `defaultText`. A maximum below 2 takes one key,
// upper-cased, as the answer. ESC sets InputAborted and returns the text as edited.
std::string PromptInput(Editor& ed, int attribute, std::string_view prompt,
                        std::string_view defaultText, int maximum);

// True when a one-key answer means yes.
inline bool IsYes(const std::string& answer) { return answer == "Y"; }

}  // namespace quor
