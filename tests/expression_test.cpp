// SPDX-License-Identifier: MIT
// Places typed as expressions: what each text reaches, or the words it is
// refused with.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "expression/place_expression.h"

namespace quor {
namespace {

// A file of 16 MiB with the cursor at 0x100 and markers 0, 3 and 9 set.
PlaceContext OnScreen() {
  PlaceContext c;
  // With the cursor at 0x100, "+16" lands on 0x110, "-0x100" exactly on 0, and "-0x101" one byte
  // before the start.
  c.Cursor = 0x100;
  c.FileLength = 0x1000000;
  c.Markers[0] = 0;
  c.Markers[3] = 0x2000;
  // The last byte of the file, so m9 and "end" are the same offset and cancel out in
  // "m3-m0+end-m9".
  c.Markers[9] = 0xFFFFFF;
  return c;
}

// The same without a cursor, as --at and --set have it, on a device of 4 KiB sectors.
PlaceContext NoScreen() {
  PlaceContext c = OnScreen();
  // An empty cursor is what makes a leading sign a refusal: "+0x10" then has nothing to count
  // from.
  c.Cursor.reset();
  // "2s" is 8192 with these sectors. OnScreen leaves the size at its default, where "0x10S" is
  // 0x2000, that is 16 sectors of 512 bytes.
  c.SectorSize = 4096;
  return c;
}

// One row of either table. A row with a refusal carries 0 as its offset, and the test does not
// look at it.
struct Case {
  std::string text;
  bool onScreen;
  int64_t offset;        // where it goes, when refusal is empty
  std::string refusal;
};

// GoogleTest finds this by argument lookup when it prints a parameter. The quotes keep leading and
// trailing blanks visible.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// The text as a test's name: "m3+0x10" gives "m3Plus0x10".
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // GoogleTest does not accept an empty test name, so the empty text needs a word of its own.
  std::string name = info.param.text.empty() ? "Nothing" : "";
  for (const char ch : info.param.text) {
    // std::isalnum is undefined for negative values, and a plain char may be signed; the shift
    // below needs the unsigned value too.
    const auto byte = static_cast<unsigned char>(ch);
    if (std::isalnum(byte) != 0) {
      name += ch;
    } else if (ch == '+' || ch == '-' || ch == ' ' || ch == '\t') {
      name += ch == '+' ? "Plus" : ch == '-' ? "Minus" : ch == ' ' ? "_" : "Tab";
    } else {
      // Any other byte becomes x and two hex digits, so "1*2" is named "1x2A2".
      name += std::string("x") + kHex[byte >> 4] + kHex[byte & 15];
    }
  }
  return info.param.onScreen ? name : name + "_NoCursor";
}

class PlaceText : public ::testing::TestWithParam<Case> {};

TEST_P(PlaceText, GoesWhereItSaysOrIsRefused) {
  const Case& c = GetParam();
  // The context is built anew for each row, so no row can affect another.
  const Place place = PlaceOf(c.text, c.onScreen ? OnScreen() : NoScreen());
  if (c.refusal.empty()) {
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(place.Offset) << place.Refusal;
    EXPECT_EQ(*place.Offset, c.offset);
    EXPECT_EQ(place.Refusal, "");
  } else {
    // The streamed operand is evaluated only when the check fails, which is just when Offset holds
    // a value to print.
    EXPECT_FALSE(place.Offset) << *place.Offset;
    EXPECT_EQ(place.Refusal, c.refusal);
  }
}

// Only the final sum has to lie in the file: "0x9+end-0x10" passes through 0x1000008, beyond the
// end, and comes to 0xFFFFF8.
INSTANTIATE_TEST_SUITE_P(
    Reached, PlaceText,
    ::testing::Values(Case{"0", true, 0, ""}, Case{"1234", true, 1234, ""}, Case{"0x1F400", true, 0x1F400, ""},
                      Case{"0XabCD", true, 0xABCD, ""}, Case{"007", true, 7, ""}, Case{"+16", true, 0x110, ""},
                      Case{"-0x100", true, 0, ""}, Case{"+0", true, 0x100, ""}, Case{"end", true, 0xFFFFFF, ""},
                      Case{"END", true, 0xFFFFFF, ""}, Case{"End-0x1FF", true, 0xFFFE00, ""},
                      Case{"end - 1", true, 0xFFFFFE, ""}, Case{"m3", true, 0x2000, ""},
                      Case{"M3+0x10", true, 0x2010, ""}, Case{"m9", true, 0xFFFFFF, ""}, Case{"m0", true, 0, ""},
                      Case{"2048s+0x478", true, 0x100478, ""},
                      Case{"2s", false, 8192, ""}, Case{"0x10S", true, 0x2000, ""},
                      Case{"  m3 + 0x10 - 16  ", true, 0x2000, ""}, Case{"\t1\t+\t1\t", true, 2, ""},
                      Case{"m3-m0+end-m9", true, 0x2000, ""}, Case{"+m3", true, 0x2100, ""},
                      Case{"-0x10+0x20", true, 0x110, ""}, Case{"0x9+end-0x10", false, 0xFFFFF8, ""}),
    NameOf);

// A term that can't be read is named alone, as 0x10q in "m3+0x10q", but an overflowing sum is
// named whole. The sector case overflows in the multiplication: 2^52 sectors of 4096 bytes make
// 2^64. "end+1" equals the file length, and that already counts as past the end.
INSTANTIATE_TEST_SUITE_P(
    Refused, PlaceText,
    ::testing::Values(
        Case{"", true, 0, "no place given"}, Case{"   ", true, 0, "no place given"},
        Case{"0xZZ", true, 0, "not understood: 0xZZ"}, Case{"0x", true, 0, "not understood: 0x"},
        Case{"12ab", true, 0, "not understood: 12ab"}, Case{"m3+0x10q", true, 0, "not understood: 0x10q"},
        Case{"0x 10", true, 0, "not understood: 0x"}, Case{"10 20", true, 0, "not understood: 20"},
        Case{"endx", true, 0, "not understood: endx"}, Case{"m", true, 0, "not understood: m"},
        Case{"mx", true, 0, "not understood: mx"}, Case{"s", true, 0, "not understood: s"},
        Case{"1 s", true, 0, "not understood: s"}, Case{"1*2", true, 0, "not understood: 1*2"},
        Case{"m3+", true, 0, "a number is missing after +"}, Case{"m3 - ", true, 0, "a number is missing after -"},
        Case{"m3++5", true, 0, "a number is missing after +"}, Case{"+", true, 0, "a number is missing after +"},
        Case{"99999999999999999999", true, 0, "too large: 99999999999999999999"},
        Case{"0x8000000000000000", true, 0, "too large: 0x8000000000000000"},
        Case{"0x10000000000000s", false, 0, "too large: 0x10000000000000s"},
        Case{"0x7FFFFFFFFFFFFFFF + 1", true, 0, "too large: 0x7FFFFFFFFFFFFFFF + 1"},
        Case{"+0x10", false, 0, "there is no cursor to count +0x10 from"},
        Case{" -5+m3 ", false, 0, "there is no cursor to count -5+m3 from"},
        Case{"m12", true, 0, "there is no marker 12: the markers are m0 to m9"},
        Case{"m4", true, 0, "marker 4 is not set"}, Case{"end+m5", true, 0, "marker 5 is not set"},
        Case{"end-0x1000000", true, 0, "-0x1 is before the start of the file"},
        Case{"-0x101", true, 0, "-0x1 is before the start of the file"},
        Case{"end+1", true, 0, "0x1000000 is past the end (0x1000000)"},
        Case{"0x1234567", true, 0, "0x1234567 is past the end (0x1000000)"},
        Case{"4096s+0x478", false, 0, "0x1000478 is past the end (0x1000000)"}),
    NameOf);

TEST(PlaceText, NothingIsInAnEmptyFile) {
  PlaceContext empty;
  for (const char* text : {"0", "end", "+0"}) {
    // With a cursor present, "+0" can't be refused for the lack of one, so the empty file has to
    // be the reason.
    empty.Cursor = 0;
    EXPECT_EQ(PlaceOf(text, empty).Refusal, "the file is empty") << text;
  }
  // A text that can't be read is reported as such even here: reading it comes before the look at
  // the file's length.
  EXPECT_EQ(PlaceOf("0xZZ", empty).Refusal, "not understood: 0xZZ");
}

}  // namespace
}  // namespace quor
