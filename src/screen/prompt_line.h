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

// The width of the key summary on row 23, from column 3.
inline constexpr size_t kRow23Width = 74;

// Writes text on row 23 from column 3 across the key summary's whole width, so
// that nothing of a longer text stays behind it; a notice comes with a beep.
void WriteRow23(Console& con, std::string text, bool beep = false);

// Says something there, where the key summary stands, until the next key
// (MessageShown tells the command loop to bring the summary back).
void ShowMessage(Editor& ed, std::string_view text, bool beep = false);

// True when a one-key answer means yes.
inline bool IsYes(const std::string& answer) { return answer == "Y"; }

}  // namespace quor
