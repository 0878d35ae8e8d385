// SPDX-License-Identifier: MIT
#pragma once
// Code page 437: the character set of every cell of the screen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor {

// The Unicode glyph of a code page 437 code (0 is shown as a blank).
char32_t Cp437ToUnicode(uint8_t code);

// The printable code (32..255) whose glyph is this character, if there is one.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

// Bytes from outside (a path, a name) as a screen text: decoded as UTF-8 where
// every character has a printable glyph, byte by byte otherwise; control bytes
// become "?" so that nothing in a name can move the console cursor.
std::string ToScreenText(std::string_view bytes);

// A screen text as UTF-8, for standard error (glyphs only, never control bytes).
std::string ScreenTextToUtf8(std::string_view text);

// A screen text for a stream that may be a terminal: UTF-8 glyphs in a UTF-8
// locale, otherwise its printable ASCII with "?" for the rest.
std::string ScreenTextForLocale(std::string_view text);

void AppendUtf8(std::string& out, char32_t ch);

}  // namespace quor
