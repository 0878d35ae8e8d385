// SPDX-License-Identifier: MIT
#include "core/cp437.h"

#include <langinfo.h>

#include <array>
#include <cstring>

namespace quor {
namespace {

// Converts text between UTF-8 and the one-byte codes of code page 437. Incoming bytes pass through
// DecodeUtf8 and UnicodeToCp437 inside ToScreenText; outgoing codes pass through Cp437ToUnicode
// and AppendUtf8 inside ScreenTextToUtf8. Both directions rest on the same glyph tables, where an
// entry's position is its code, so entries must not be moved. ScreenTextForLocale chooses between
// UTF-8 and plain ASCII output.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Decodes one UTF-8 sequence at text[i]; advances i. Returns nullopt when invalid.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  int extra = 0;
  char32_t ch = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    ch = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    ch = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    ch = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // The last byte needed sits at i + extra: a two-byte sequence starting at index 3 of a 4-byte
  // text is cut off, hence invalid.
  if (i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xC0 | 0x29 = 0xE9.
    ch = (ch << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms (C0 AF would give 0x2F, below 0x80), surrogates and values past the
  // Unicode range. Like every failure here, it leaves i where it was.
  if (ch < kSmallest[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  i += static_cast<size_t>(extra) + 1;
  return ch;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code == 127) return 0x2302;
  if (code < 128) return code;
  return kHighGlyphs[code - 128];
}

// Glyphs of the codes below 32 are not looked up, so neither they nor control characters such as a
// newline get a code.
std::optional<uint8_t> UnicodeToCp437(char32_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<uint8_t>(ch);
  if (ch == 0x2302) return 127;
  for (size_t k = 0; k < kHighGlyphs.size(); ++k) {
    // U+00E9 is found at index 2 and gives 130.
    if (kHighGlyphs[k] == ch) return static_cast<uint8_t>(128 + k);
  }
  // Look-alikes that keyboards produce for the Greek letters of the code page.
  switch (ch) {
    case 0x03B2: return 0xE1;  // beta for sharp s
    case 0x03BC: return 0xE6;  // mu for micro
    case 0x2126: return 0xEA;  // ohm for omega
    default: return std::nullopt;
  }
}

// All or nothing: a single invalid or unmappable character discards the mapped text, and the input
// bytes are taken as screen codes already, with those below 32 replaced by '?'.
std::string ToScreenText(std::string_view bytes) {
  std::string mapped;
  bool ok = true;
  for (size_t i = 0; i < bytes.size() && ok;) {
    const auto ch = DecodeUtf8(bytes, i);
    const auto code = ch ? UnicodeToCp437(*ch) : std::nullopt;
    if (code) {
      mapped.push_back(static_cast<char>(*code));
    } else {
      ok = false;
    }
  }
  if (ok) return mapped;
  std::string raw(bytes);
  for (char& c : raw) {
    if (static_cast<uint8_t>(c) < 32) c = '?';
  }
  return raw;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Codes below 32 come out as glyphs, not controls: 0x0A becomes U+25D9, so line breaks have to be
// added after the conversion.
std::string ScreenTextToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string ScreenTextForLocale(std::string_view text) {
  // nl_langinfo answers for the locale set by setlocale; until that is called, the "C" locale
  // applies.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return ScreenTextToUtf8(text);
  std::string out;
  // One '?' per byte keeps the columns aligned. Codes from 128 up fail this test whether char is
  // signed or not.
  for (char c : text) out.push_back(c >= ' ' && c <= '~' ? c : '?');
  return out;
}

}  // namespace quor
