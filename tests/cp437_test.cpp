/*
 * Checks the code page 437 mapping in both directions, then the conversions between outside bytes,
 * screen text and UTF-8.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

// Codes below 32 are left out because their glyphs need not map back; passing also means no two
// codes from 32 up share a glyph.
TEST(Cp437, GlyphsRoundTripForEveryPrintableCode) {
  for (int code = 32; code < 256; ++code) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code)));
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
}

TEST(Cp437, KnownGlyphs) {
  EXPECT_EQ(Cp437ToUnicode(0xB3), U'│');
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'░');
  EXPECT_EQ(Cp437ToUnicode(130), U'é');
  EXPECT_EQ(Cp437ToUnicode(1), U'☺');
  // Code 0 shares the blank with 32, and the round trip needs the blank to come back as 32.
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_FALSE(UnicodeToCp437(U'€').has_value());
  EXPECT_FALSE(UnicodeToCp437(U'☺').has_value()) << "glyphs of control codes are not typed";
}

TEST(Cp437, OutsideBytesBecomeScreenText) {
  struct Case {
    std::string bytes;
    std::string screen;
  } cases[] = {
      {"data.bin", "data.bin"},
      {"caf\xC3\xA9", "caf\x82"},                 // UTF-8 with a glyph
      {"caf\xE9", "caf\xE9"},                     // not UTF-8: byte by byte
      {"\xE2\x82\xAC.txt", "\xE2\x82\xAC.txt"},   // euro sign has no glyph: byte by byte
      {"a\nb\x1B[2J", "a?b?[2J"},                 // control bytes never reach the console
  };
  for (const auto& c : cases) EXPECT_EQ(ToScreenText(c.bytes), c.screen) << c.bytes;
}

TEST(Cp437, ScreenTextAsUtf8) {
  EXPECT_EQ(ScreenTextToUtf8("Could not open caf\x82"), "Could not open café");
  // Each one-byte code becomes three bytes of UTF-8, so 3 bytes grow to 9.
  EXPECT_EQ(ScreenTextToUtf8("\xDA\xC4\xBF"), "┌─┐");
}

}  // namespace
}  // namespace quor
