// SPDX-License-Identifier: MIT
// The value row on screen row 25: the bytes from the cursor read as numbers of
// every type, in either byte order, as the real program shows them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

using Shown = std::map<std::string, std::string>;

// The values on the row by type name, and the byte order as "order".
Shown ValuesShown(const Session& run) {
  // Which types follow each label, in the order their values stand on the row: after 16: come u16
  // and then i16. The labels of the hexadecimal view (x16:, x32:, x64:) are not here, so a row in
  // that view is reported as a failure.
  static const std::map<std::string, std::vector<std::string>> kLabels = {
      {"8:", {"u8", "i8"}},   {"16:", {"u16", "i16"}}, {"32:", {"u32", "i32"}},
      {"64:", {"u64", "i64"}}, {"f32:", {"f32"}},       {"f64:", {"f64"}}};
  // Reading by words skips the padding, so this finds the values but not their columns; tests that
  // care about columns compare the row itself.
  std::istringstream words(run.Row(25));
  Shown shown;
  // The first word is LE or BE. On a blank row the read fails, and the result holds only this
  // entry, with no text.
  words >> shown["order"];
  for (std::string label; words >> label;) {
    const auto types = kLabels.find(label);
    // The words after an unknown label cannot be matched to types, so the reading stops.
    // ADD_FAILURE is used because the ASSERT_ macros need a function that returns void.
    if (types == kLabels.end()) {
      ADD_FAILURE() << "no such label on the row: " << label << " in " << run.Row(25);
      break;
    }
    // The entry is made even when no word is left, so a missing value shows up as an empty text.
    for (const auto& type : types->second) words >> shown[type];
  }
  return shown;
}

// The three views in decimal of the file's first bytes, after the keys.
Shown EveryView(const std::string& path, const std::string& keys) {
  // Each view gets a session of its own, with Ctrl-T pressed not at all, once or three times;
  // twice would give the hexadecimal view, which ValuesShown does not read. The three rows have no
  // type in common, so merging them overwrites only the byte order, which they should agree on.
  Shown all;
  for (const char* views : {"", "Ctrl-T", "Ctrl-T Ctrl-T Ctrl-T"}) {
    Session run(keys + " " + views);
    EXPECT_TRUE(run.Run(path).ScriptRanOut);
    for (const auto& [name, value] : ValuesShown(run)) all[name] = value;
  }
  return all;
}

// One bit pattern and what all ten types make of it, read from the first byte. A type that needs
// more bytes than the file has must show a dash.
struct Decoded {
  const char* name;
  // A pattern with a zero byte needs std::string with an explicit length, because the conversion
  // from a plain literal stops at the first zero.
  std::string bytes;  // the whole file
  const char* order;
  // u8 i8 u16 i16 u32 i32 u64 i64 f32 f64, worked out by hand and with Python's struct.
  std::vector<std::string> values;
};

// The order is printed too, since Counting comes in both.
void PrintTo(const Decoded& c, std::ostream* os) { *os << c.name << " " << c.order; }

class ValueRowDecodes : public ::testing::TestWithParam<Decoded> {};

// Takes the values from the screen of the running editor, so it covers the reading of the bytes,
// the text of the number and its place after the right label together.
TEST_P(ValueRowDecodes, EveryTypeInTheByteOrder) {
  const Decoded& c = GetParam();
  TempDir dir;
  const Shown shown = EveryView(dir.Write("f.bin", c.bytes), c.order == std::string("BE") ? "Ctrl-E" : "");
  const char* types[] = {"u8", "i8", "u16", "i16", "u32", "i32", "u64", "i64", "f32", "f64"};
  // An ASSERT, because the loop below indexes types by the length of values.
  ASSERT_EQ(c.values.size(), std::size(types));
  EXPECT_EQ(shown.at("order"), c.order);
  // at() throws, and so fails the test, if none of the views showed the type.
  for (size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(shown.at(types[k]), c.values[k]) << types[k];
}

// The bytes 01 02 read as u16 give 1 + 2 * 256 = 513 in little-endian order and 258 in big-endian.
// A signed value with its top bit set is the unsigned one less a power of two: 0xFF800000 is
// 4286578688 as u32, and less 2^32 that is -8388608. In MinusZero64 the f32 reads four zero bytes
// and shows 0, while the f64 finds the sign bit in the eighth. In OneAndAHalf32 the last bit puts
// the f64 just above 0.125.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ValueRowDecodes,
    ::testing::Values(
        Decoded{"Counting", "\x01\x02\x03\x04\x05\x06\x07\x08", "LE",
                {"1", "1", "513", "513", "67305985", "67305985", "578437695752307201", "578437695752307201",
                 "1.5399896e-36", "5.447603722011605e-270"}},
        Decoded{"Counting", "\x01\x02\x03\x04\x05\x06\x07\x08", "BE",
                {"1", "1", "258", "258", "16909060", "16909060", "72623859790382856", "72623859790382856",
                 "2.3879393e-38", "8.20788039913184e-304"}},
        Decoded{"AllOnes", std::string(8, '\xFF'), "LE",
                {"255", "-1", "65535", "-1", "4294967295", "-1", "18446744073709551615", "-1", "NaN", "NaN"}},
        // Four bytes: the 64-bit values run past the end of the file.
        Decoded{"PlusInfinity32", std::string("\x00\x00\x80\x7F", 4), "LE",
                {"0", "0", "0", "0", "2139095040", "2139095040", "-", "-", "+inf", "-"}},
        Decoded{"MinusInfinity32", std::string("\x00\x00\x80\xFF", 4), "LE",
                {"0", "0", "0", "0", "4286578688", "-8388608", "-", "-", "-inf", "-"}},
        Decoded{"NaN32", std::string("\x00\x00\xC0\x7F", 4), "LE",
                {"0", "0", "0", "0", "2143289344", "2143289344", "-", "-", "NaN", "-"}},
        Decoded{"MinusZero32", std::string("\x00\x00\x00\x80", 4), "LE",
                {"0", "0", "0", "0", "2147483648", "-2147483648", "-", "-", "-0", "-"}},
        Decoded{"MinusZero64", std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8), "LE",
                {"0", "0", "0", "0", "0", "0", "9223372036854775808", "-9223372036854775808", "0", "-0"}},
        Decoded{"MinusOneTenth64", "\x9A\x99\x99\x99\x99\x99\xB9\xBF", "LE",
                {"154", "-102", "39322", "-26214", "2576980378", "-1717986918", "13815242216921733530",
                 "-4631501856787818086", "-1.5881868e-23", "-0.1"}},
        Decoded{"PlusInfinity64", std::string("\x00\x00\x00\x00\x00\x00\xF0\x7F", 8), "LE",
                {"0", "0", "0", "0", "0", "0", "9218868437227405312", "9218868437227405312", "0", "+inf"}},
        Decoded{"OneAndAHalf32", std::string("\x3F\xC0\x00\x00\x00\x00\x00\x01", 8), "BE",
                {"63", "63", "16320", "16320", "1069547520", "1069547520", "4593671619917905921",
                 "4593671619917905921", "1.5", "0.12500000000000003"}}),
    [](const auto& param_info) { return std::string(param_info.param.name) + param_info.param.order; });

// Each view keeps its fields in fixed columns whatever the bytes, so that a
// move redraws only the digits that change.
TEST(ValueRow, FieldsKeepTheirColumns) {
  // A view and where its parts must stand, in columns counted from 1.
  struct View {
    const char* keys;
    const char* labels;  // where each label begins, and the row's width
    std::vector<std::pair<int, std::string>> at;
    // The column of the last field's last character; the rest of the row is blank.
    int width;
  };
  // The decimal integer fields are as wide as their longest value. In the 64-bit view the label
  // ends at 6, then come a blank, 20 columns for the u64 (18446744073709551615 has 20 digits), a
  // blank, and 20 for the i64 (-9223372036854775808 has 20 characters): 6 + 1 + 20 + 1 + 20 = 48.
  const View views[] = {{"", "8 16 32", {{4, "8:"}, {16, "16:"}, {33, "32:"}}, 58},
                        {"Ctrl-T", "64", {{4, "64:"}}, 48},
                        {"Ctrl-T Ctrl-T", "x16 x32 x64", {{4, "x16:"}, {15, "x32:"}, {30, "x64:"}}, 50},
                        {"Ctrl-T Ctrl-T Ctrl-T", "f32 f64", {{4, "f32:"}, {25, "f64:"}}, 53}};
  // Files that shrink and stretch the fields: zeros give one-digit numbers, all bits set the
  // longest unsigned ones and NaN, three bytes leave the wide types with a dash, and -0.1 as an
  // f64 gives long negative integers.
  for (const std::string& file : {std::string(8, '\0'), std::string(8, '\xFF'), std::string("\x01\x02\x03"),
                                  std::string("\x9A\x99\x99\x99\x99\x99\xB9\xBF")}) {
    for (const View& v : views) {
      TempDir dir;
      Session run(v.keys);
      run.Run(dir.Write("f.bin", file));
      for (const auto& [column, label] : v.at) {
        EXPECT_EQ(run.Row(25, column, column + static_cast<int>(label.size()) - 1), label) << v.labels;
      }
      // Values are right-aligned, so a single digit, a dash and a number of full width all end in
      // the same column.
      EXPECT_NE(run.Row(25, v.width, v.width), " ") << v.labels << ": the last field ends the row";
      EXPECT_EQ(run.Row(25, v.width + 1, 80), std::string(static_cast<size_t>(80 - v.width), ' ')) << v.labels;
      // Blank columns carry the same attribute as the digits. ASSERT stops at the first wrong
      // column instead of reporting up to 80 for a row.
      for (int column = 1; column <= 80; ++column) ASSERT_EQ(run.Attr(column, 25), 7) << column;
    }
  }
}

// A cursor position reached by keys, and the exact row expected there, padding included.
struct Placed {
  const char* name;
  std::string file;
  const char* keys;
  // 58 is the width of the widest view, so narrower ones are padded here: the 64-bit view ends at
  // 48 and needs ten blanks.
  const char* row;  // row 25, columns 1 to 58
};

void PrintTo(const Placed& c, std::ostream* os) { *os << c.name << ": " << c.keys; }

class ValueRowAt : public ::testing::TestWithParam<Placed> {};

// Compares the columns themselves rather than words, so a right value in the wrong place fails
// too.
TEST_P(ValueRowAt, ReadsTheBytesFromTheCursor) {
  const Placed& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("f.bin", c.file);
  Session run(c.keys);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(25, 1, 58), c.row);
  EXPECT_EQ(test::ReadAll(path), c.file) << "reading values writes nothing";
}

// End Left stands on 126, where the bytes are 7E 7F 80 81: the u16 is 0x7F7E = 32638, and the
// 32-bit values take 80 81 from the next page. Two digits make one byte and move the cursor on, so
// F F needs a Left to show it: FF 01 gives 0x01FF = 511. After Right 8 only one digit is typed,
// yet the cell already counts as 08: 0x0208 = 520. From 125, after the edit at 126, a 32-bit value
// joins 7D, the unsaved FF and 7F with 80 from the file.
INSTANTIATE_TEST_SUITE_P(
    Places, ValueRowAt,
    ::testing::Values(
        // Bytes 126 and 127 from the page, 128 and 129 from the next page in the file.
        Placed{"AcrossTheEndOfThePage", test::CountingBytes(300), "End Left",
               "LE 8: 126  126 16: 32638  32638 32: 2172682110 -2122285186"},
        Placed{"AcrossTheEndOfThePageBigEndian", test::CountingBytes(300), "End Left Ctrl-E",
               "BE 8: 126  126 16: 32383  32383 32: 2122285185  2122285185"},
        Placed{"SixtyFourBitsFromTheNextPage", test::CountingBytes(300), "End Ctrl-T",
               "LE 64:  9693299473349967999 -8753444600359583617          "},
        // 300 bytes: offset 297 has three left, 299 one.
        Placed{"ThreeBytesBeforeTheEnd", test::CountingBytes(300), "Ctrl-End Left Left",
               "LE 8:  41   41 16: 10793  10793 32:          -           -"},
        Placed{"TheLastByte", test::CountingBytes(300), "Ctrl-End",
               "LE 8:  43   43 16:     -      - 32:          -           -"},
        // The edits in memory count, before the page is saved and while it is typed.
        Placed{"AfterAnUnsavedEdit", test::CountingBytes(300), "F F Left",
               "LE 8: 255   -1 16:   511    511 32:   50463231    50463231"},
        Placed{"WhileAValueIsTyped", test::CountingBytes(300), "Right 8",
               "LE 8:   8    8 16:   520    520 32:   67305992    67305992"},
        Placed{"AnEditOnThePageBeforeTheNextPage", test::CountingBytes(300), "End Left F F Left Left",
               "LE 8: 125  125 16: 65405   -131 32: 2155872125 -2139095171"},
        Placed{"AnEmptyFile", "", "", "LE 8:   -    - 16:     -      - 32:          -           -"},
        Placed{"AOneByteFile", "\x80", "", "LE 8: 128 -128 16:     -      - 32:          -           -"},
        Placed{"AOneByteFileSixtyFourBits", "\x80", "Ctrl-T",
               "LE 64:                    -                    -          "},
        // The hexadecimal view: every digit of the width written, unsigned,
        // in the byte order; a dash, right-aligned, where the bytes end.
        Placed{"HexAcrossTheEndOfThePage", test::CountingBytes(300), "End Left Ctrl-T Ctrl-T",
               "LE x16: 7F7E  x32: 81807F7E  x64: 8584838281807F7E        "},
        Placed{"HexBigEndian", test::CountingBytes(300), "End Left Ctrl-T Ctrl-T Ctrl-E",
               "BE x16: 7E7F  x32: 7E7F8081  x64: 7E7F808182838485        "},
        Placed{"HexThreeBytesBeforeTheEnd", test::CountingBytes(300), "Ctrl-End Left Left Ctrl-T Ctrl-T",
               "LE x16: 2A29  x32:        -  x64:                -        "},
        Placed{"HexTheLastByte", test::CountingBytes(300), "Ctrl-End Ctrl-T Ctrl-T",
               "LE x16:    -  x32:        -  x64:                -        "},
        Placed{"HexAnEditTyped", test::CountingBytes(300), "F F Left Ctrl-T Ctrl-T",
               "LE x16: 01FF  x32: 030201FF  x64: 07060504030201FF        "},
        Placed{"HexAllBitsSet", std::string(8, '\xFF'), "Ctrl-T Ctrl-T",
               "LE x16: FFFF  x32: FFFFFFFF  x64: FFFFFFFFFFFFFFFF        "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Each step starts a new session, so its keys count from the initial state: little-endian, with 8,
// 16 and 32 bits shown. The cycle has five places, four views and off, so four Ctrl-T blank the
// row and a fifth brings the first view back.
TEST(ValueRow, CtrlTCyclesTheViewsAndOffAndCtrlESwitchesTheOrder) {
  struct Step {
    const char* keys;
    const char* begins;  // row 25 from column 1; empty: the row is blank
  };
  // The order is kept apart from the view: Ctrl-E Ctrl-T stays BE in the next view, and in the
  // last step a Ctrl-E pressed while the row is off still counts when Ctrl-T shows it again.
  const Step steps[] = {{"", "LE 8:"},
                        {"Ctrl-T", "LE 64:"},
                        {"Ctrl-T Ctrl-T", "LE x16:"},
                        {"Ctrl-T Ctrl-T Ctrl-T", "LE f32:"},
                        {"Ctrl-T Ctrl-T Ctrl-T Ctrl-T", ""},
                        {"Ctrl-T Ctrl-T Ctrl-T Ctrl-T Ctrl-T", "LE 8:"},
                        {"Ctrl-E", "BE 8:"},
                        {"Ctrl-E Ctrl-T", "BE 64:"},
                        {"Ctrl-E Ctrl-T Ctrl-T", "BE x16:"},
                        {"Ctrl-E Ctrl-E", "LE 8:"},
                        {"Ctrl-T Ctrl-T Ctrl-T Ctrl-T Ctrl-E Ctrl-T", "BE 8:"}};
  // Both keys change only what is shown, so view-only mode must take them without a beep too.
  for (const bool viewOnly : {false, true}) {
    for (const Step& step : steps) {
      TempDir dir;
      Session run(step.keys);
      run.Ed.State.ReadOnly = viewOnly;
      ASSERT_TRUE(run.Run(dir.Write("f.bin", test::CountingBytes(300))).ScriptRanOut);
      const std::string begins = step.begins;
      // A blank row is compared over all 80 columns, because comparing a span of no columns would
      // prove nothing.
      if (begins.empty()) {
        EXPECT_EQ(run.Row(25), std::string(80, ' ')) << step.keys;
      } else {
        EXPECT_EQ(run.Row(25, 1, static_cast<int>(begins.size())), begins) << step.keys;
      }
      EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << "nothing else happens: " << step.keys;
      EXPECT_EQ(run.Con.BellCount(), 0) << step.keys;
    }
  }
}

// Where the design leaves row 25 blank it stays blank: at every question and
// typed text, in the help window and in the browser.
TEST(ValueRow, BlankAtPromptsInTheHelpWindowAndInTheBrowser) {
  // Each script ends with something still open, as the row is looked at when the keys run out. The
  // 4 1 in two of them makes a change first, so that PgDn has something to ask about saving and F3
  // something to undo.
  const char* const scripts[] = {"F5",     "F6",     "F7", "Shift-F7", "Ctrl-V", "F10",
                                 "4 1 PgDn", "4 1 F3", "F1", "F1 F1",  "F2 F2 x Ctrl-End Right Right F7"};
  for (const char* keys : scripts) {
    TempDir dir;
    Session run(keys);
    ASSERT_TRUE(run.Run(dir.Write("f.bin", test::CountingBytes(300))).ScriptRanOut) << keys;
    EXPECT_EQ(run.Row(25), std::string(80, ' ')) << keys;
    // 7 is also the attribute of this row with values on it, so hiding them leaves no strip of
    // another colour.
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(run.Attr(column, 25), 7) << keys;
  }
  TempDir dir;
  dir.Write("f.bin", "x");
  // Given a folder instead of a file, the program opens the browser. With no keys to hand out, the
  // session ends at its first wait, while the browser is on the screen.
  Session browser("");
  ASSERT_TRUE(browser.Run(dir.Path()).ScriptRanOut);
  EXPECT_EQ(browser.Row(25), std::string(80, ' ')) << "the browser";
}

// Each script opens something that hides the row and then leaves it without changing a byte.
TEST(ValueRow, ComesBackWhenThePromptIsLeft) {
  for (const char* keys : {"F5 Esc", "F7 Esc", "F1 Enter", "F1 F1 x", "Ctrl-V Esc", "F10 n"}) {
    TempDir dir;
    Session run(keys);
    ASSERT_TRUE(run.Run(dir.Write("f.bin", test::CountingBytes(300))).ScriptRanOut) << keys;
    // These 18 columns reach to the end of the 16: label. The zeros are the first byte of the
    // counting file, so they also show that the cursor is still there and the byte is as it was.
    EXPECT_EQ(run.Row(25, 1, 18), "LE 8:   0    0 16:") << keys;
  }
}

// Bytes past the page that cannot be read are unknown: their values show as
// dashes, and the editing goes on.
TEST(ValueRow, ANextPageThatCannotBeReadGivesDashes) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", test::CountingBytes(300));
  // The first pread works, so that the page itself loads; the later ones fail with EIO. The plan
  // is made before the session so that it is in place from the first read.
  test::FaultPlan plan({test::Fault::Failing(test::Call::kPread, EIO).After(1).Always()});
  // From 126 a 32-bit value needs two bytes of this page and two of the next, so it depends on the
  // read that fails.
  Session run("End Left");
  const auto out = run.Run(path);
  // If the program did its reads without pread, the plan would not fire and the rest of the test
  // would say nothing about errors.
  EXPECT_GT(plan.Hits(), 0) << "the fault never fired";
  ASSERT_TRUE(out.ScriptRanOut) << out.Report;
  // The 8- and 16-bit values need only bytes 126 and 127, so they stay. With a good read the
  // dashes would be 2172682110 and -2122285186.
  EXPECT_EQ(run.Row(25, 1, 58), "LE 8: 126  126 16: 32638  32638 32:          -           -");
}

}  // namespace
}  // namespace quor
