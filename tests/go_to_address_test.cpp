// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>

#include "editor/go_to_address.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::Outcome;
using test::Session;
using test::TempDir;

// A header field's text without the blanks around it.
std::string Shown(const Session& run, int from, int to) {
  // Both columns are included, so 57 to 67 reads eleven cells. The blanks go from both ends: in "
  // 100  " the first other character is at 3 and the last at 5, and 5 - 3 + 1 keeps three
  // characters.
  const std::string text = run.Row(4, from, to);
  const size_t first = text.find_first_not_of(' ');
  // A field of blanks alone makes find_first_not_of return npos, and substr from there would
  // throw, so that case gives the empty string and shows up as an ordinary mismatch.
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string HexOf(int64_t offset) {
  char text[32];
  // At least eight digits, more when the offset needs them: 255 gives 000000FF, and 0x100000000
  // gives nine digits. The cast matches the unsigned type that %llX takes.
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(offset));
  return text;
}

// The cursor, the page in memory and the position fields all agree on one offset.
void ExpectOnOffset(const Session& run, int64_t offset) {
  // A page is 128 bytes in 16 rows of 8. Offset 300 must give page 2, cursor offset 44 in it, row
  // 5 and column 4.
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.CurrentPage, offset / 128);
  // Checked apart from CurrentPage, since a position moved without its page being read would leave
  // the old bytes in memory under the new offset.
  EXPECT_EQ(s.LoadedPage, offset / 128);
  EXPECT_EQ(s.CursorOffset, offset % 128);
  EXPECT_EQ(s.CursorRow, offset % 128 / 8);
  EXPECT_EQ(s.CursorColumn, offset % 8);
  EXPECT_EQ(Shown(run, 57, 67), std::to_string(offset));
  EXPECT_EQ(Shown(run, 69, 79), HexOf(offset));
}

struct GoTo {
  const char* name;
  int64_t fileSize;
  // Key names with a blank between them. The cursor starts on offset 0, so rows that expect 0 move
  // away first where the move itself has to be proved.
  std::string keys;
  int64_t offset;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in a
// failure; without it the struct would be printed as raw bytes.
void PrintTo(const GoTo& c, std::ostream* os) {
  *os << c.name << ": " << ::testing::PrintToString(c.keys) << " in a file of " << c.fileSize << " bytes lands on "
      << c.offset;
}

class GoToAddressTest : public ::testing::TestWithParam<GoTo> {};

TEST_P(GoToAddressTest, LandsOnTheOffset) {
  const auto& c = GetParam();
  TempDir dir;
  // Up to 1 MiB the file really holds counting bytes. The larger ones are sparse, so an image of
  // over 5 GiB takes next to no disk space or time to make.
  const std::string path = c.fileSize <= (1 << 20) ? dir.Write("f.bin", CountingBytes(static_cast<size_t>(c.fileSize)))
                                                   : dir.Sparse("f.bin", c.fileSize);
  Session run(c.keys);
  const Outcome out = run.Run(path);
  // An assertion, because a run that ended in some other way leaves a state that says nothing
  // about the jump; the report tells why it ended.
  ASSERT_TRUE(out.ScriptRanOut) << out.Report;
  ExpectOnOffset(run, c.offset);
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << "the key pass is waiting, not a prompt";
}

// Typed digits, one key each.
std::string Digits(std::string_view text) {
  std::string keys;
  // The blank after the last key too lets a caller append "Enter" directly: "12" becomes "1 2 "
  // and then "1 2 Enter".
  for (const char ch : text) keys += std::string(1, ch) + " ";
  return keys;
}

// A sparse disk image past 4 GiB whose last page is partial.
constexpr int64_t kImage = (5LL << 30) + 77;
// Offsets count from 0, so the last one is the size less one. The last page holds 77 bytes, which
// puts this offset at byte 76 of it, row 9 and column 4.
constexpr int64_t kImageEnd = kImage - 1;

// Characters that are no digit in the prompt's base are skipped: 0x1A is 01 in decimal but 01A,
// 26, in hexadecimal. The text is shared by both prompts, so 300 left by F5 is read by F6 as
// 0x300, 768. Targets past the end become the last byte. Leading zeros show where a field is cut:
// eighteen zeros and 12 are twenty characters, the 2 is dropped and the value is 1. Twenty nines
// keep nineteen, still more than an int64_t holds, and must end on the last byte as well.
INSTANTIATE_TEST_SUITE_P(
    Typed, GoToAddressTest,
    ::testing::Values(
        GoTo{"Decimal1024", 4096, "F5 1 0 2 4 Enter", 1024},
        GoTo{"Hex400", 4096, "F6 4 0 0 Enter", 1024},
        GoTo{"DecimalWithComma", 4096, "F5 1 , 0 2 4 Enter", 1024},
        GoTo{"DecimalWithSpace", 4096, "F5 1 Space 0 2 4 Enter", 1024},
        GoTo{"HexLowerCaseFf", 4096, "F6 f f Enter", 255},
        GoTo{"HexWithPrefix", 4096, "F6 0 x 1 A Enter", 26},
        GoTo{"DecimalSkipsHexDigits", 4096, "F5 0 x 1 A Enter", 1},
        GoTo{"EmptyDefaultGoesToZero", 4096, "PgDn PgDn Right F5 Enter", 0},
        GoTo{"DeletedDefaultGoesToZero", 4096, "F5 5 0 0 Enter F5 Backspace Backspace Backspace Enter", 0},
        GoTo{"OnlyNonDigitsGoToZero", 4096, "PgDn F6 x y z Enter", 0},
        GoTo{"NineNinesOnASmallFile", 300, "F5 9 9 9 9 9 9 9 9 9 Enter", 299},
        GoTo{"NineNinesOnWholePages", 384, "F5 9 9 9 9 9 9 9 9 9 Enter", 383},
        GoTo{"EightFsPastASmallFile", 4096, "PgDn PgDn F6 F F F F F F F F Enter", 4095},
        GoTo{"DecimalDefaultReadAsHex", 4096, "F5 3 0 0 Enter F6 Enter", 768},
        GoTo{"EscKeepsTheCursor", 4096, "PgDn Right F5 7 7 Esc", 129},
        GoTo{"EscKeepsTheTextForF5", 4096, "F5 7 7 Esc F5 Enter", 77},
        GoTo{"EscKeepsTheTextForF6", 4096, "F5 7 7 Esc F6 Enter", 0x77},
        GoTo{"TargetOnTheLoadedPage", 4096, "Right Right F5 1 0 0 Enter", 100},
        // The fields' lengths: a twentieth decimal or seventeenth hexadecimal
        // character is dropped, and F6 offers the decimal text cut to 16.
        GoTo{"DecimalAdmitsNineteen", 4096, "F5 " + Digits("000000000000000000" "12") + "Enter", 1},
        GoTo{"HexAdmitsSixteen", 4096, "F6 " + Digits("000000000000000" "12") + "Enter", 1},
        GoTo{"DefaultCutForTheHexPrompt", 8192, "F5 " + Digits("000000000000000" "1234") + "Enter F6 Enter", 1},
        GoTo{"TenDigitsAreRead", 3LL << 29, "F5 " + Digits("1234567890") + "Enter", 1234567890},
        GoTo{"HexJustBelowTwoGiB", 3LL << 30, "F6 7 F F F F F F F Enter", 0x7FFFFFFF},
        GoTo{"HexFromEightOnIsPositive", 3LL << 30, "Ctrl-End F6 8 0 0 0 0 0 0 0 Enter", 0x80000000},
        GoTo{"EscKeepsAnOffsetBeyondTwoGiB", 3LL << 30, "Ctrl-End F5 1 Esc", (3LL << 30) - 1},
        GoTo{"EscKeepsAnOffsetBeyondTwoGiBForHex", 3LL << 30, "Ctrl-End Left F6 Esc", (3LL << 30) - 2},
        // Every offset of a large image is reachable; beyond it, the last byte.
        GoTo{"HexFourGiBLessOne", kImage, "F6 " + Digits("FFFFFFFF") + "Enter", 0xFFFFFFFF},
        GoTo{"HexFourGiB", kImage, "F6 " + Digits("100000000") + "Enter", 0x100000000},
        GoTo{"DecimalThreeBillion", kImage, "F5 " + Digits("3000000000") + "Enter", 3000000000},
        GoTo{"DecimalLastByte", kImage, "F5 " + Digits(std::to_string(kImageEnd)) + "Enter", kImageEnd},
        GoTo{"DecimalOnePastTheEnd", kImage, "F5 " + Digits(std::to_string(kImage)) + "Enter", kImageEnd},
        GoTo{"HexLargestOffset", kImage, "F6 " + Digits("7FFFFFFFFFFFFFFF") + "Enter", kImageEnd},
        GoTo{"HexSixteenFs", kImage, "F6 " + Digits("FFFFFFFFFFFFFFFF") + "Enter", kImageEnd},
        GoTo{"DecimalTwentyNines", kImage, "F5 " + Digits("99999999999999999999") + "Enter", kImageEnd},
        GoTo{"HexBeyondFourGiBFromThere", kImage, "Ctrl-End F6 " + Digits("123456789") + "Enter", 0x123456789}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Called without an editor, so no file size hides the result: a value too large must come back as
// INT64_MAX itself. The jump tests would see only the last byte of the file.
TEST(ParseAddress, NeverWrapsRound) {
  struct Case {
    const char* text;
    AddressBase base;
    int64_t value;
  } cases[] = {
      {"9223372036854775807", AddressBase::kDecimal, INT64_MAX},
      {"9223372036854775808", AddressBase::kDecimal, INT64_MAX},
      {"18446744073709551617", AddressBase::kDecimal, INT64_MAX},  // 2^64 + 1, which wraps to 1
      {"7FFFFFFFFFFFFFFE", AddressBase::kHexadecimal, INT64_MAX - 1},
      {"10000000000000001", AddressBase::kHexadecimal, INT64_MAX},  // 2^64 + 1 again
      {"1,000,000,000,000", AddressBase::kDecimal, 1000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAddress(c.text, c.base), c.value) << c.text;
}

TEST(GoToAddress, EscKeepsTheEditedTextAsTheNextDefault) {
  TempDir dir;
  Session run("F5 7 7 Esc F6");
  ASSERT_TRUE(run.Run(dir.Write("f.bin", CountingBytes(4096))).ScriptRanOut);
  EXPECT_EQ(run.Ed.State.AddressText, "77");
  // The script ends with the F6 prompt still open. Its label fills columns 3 to 29, the text
  // carried over from F5 stands in 30 and 31, and the blank in 32 shows that nothing follows it.
  EXPECT_EQ(run.Row(23, 3, 32), "Go to adress (hexadecimal):77 ");
}

// Each script types one character more than its field holds, twenty decimal and seventeen
// hexadecimal, and the prompt is looked at while it waits.
TEST(GoToAddress, FullFieldsStayOnTheLine) {
  struct Case {
    std::string keys;
    const char* shown;  // row 23 from column 3
    // The column just after the last character kept. The decimal label takes columns 3 to 25 and
    // nineteen digits 26 to 44, so 45; the hexadecimal label ends at 29 and sixteen digits at 45,
    // so 46.
    int cursorColumn;
  } cases[] = {
      {"F5 " + Digits("12345678901234567890"), "Go to adress (decimal):1234567890123456789", 45},
      {"F6 " + Digits("123456789ABCDEF01"), "Go to adress (hexadecimal):123456789ABCDEF0", 46},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Session run(c.keys);
    ASSERT_TRUE(run.Run(dir.Write("f.bin", CountingBytes(300))).ScriptRanOut);
    const std::string shown = c.shown;
    // The text is padded to 77 columns, 3 to 79, and the frame must still stand in column 80. The
    // padding counts bytes, which works because the prompt is plain ASCII; the frame character is
    // added after it.
    EXPECT_EQ(run.Row(23, 3, 80), shown + std::string(77 - shown.size(), ' ') + "│") << c.keys;
    EXPECT_EQ(run.Con.CursorColumnOnScreen(), c.cursorColumn) << c.keys;
  }
}

TEST(GoToAddress, TargetOnTheChangedPageAsksNothingAndKeepsTheChange) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", CountingBytes(1024));
  Session run("4 1 F5 1 0 0 Enter");  // 41 typed over byte 0, then a jump within page 0
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  ExpectOnOffset(run, 100);
  EXPECT_EQ(run.Ed.State.PageBuffer[0], 0x41);
  // DiskPage still has the byte as it was read while PageBuffer has the typed one. A page read
  // again during the jump would have lost the 41.
  EXPECT_EQ(run.Ed.State.DiskPage[0], 0x00);
  EXPECT_EQ(run.Con.BellCount(), 0) << "no save question";
}

struct LeaveChanged {
  const char* name;
  const char* answer;
  int64_t loadedPage;
  uint8_t fileByte0;
  // Compared only when page 0 stays in memory, since after a jump the buffer's byte 0 belongs to
  // another page.
  uint8_t bufferByte0;
};

void PrintTo(const LeaveChanged& c, std::ostream* os) {
  *os << c.name << ": answer " << ::testing::PrintToString(std::string(c.answer)) << " leaves page " << c.loadedPage
      << ", byte 0 " << int{c.fileByte0} << " in the file and " << int{c.bufferByte0} << " in memory";
}

class GoToFromAChangedPage : public ::testing::TestWithParam<LeaveChanged> {};

TEST_P(GoToFromAChangedPage, AsksTheSaveQuestionFirst) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("f.bin", CountingBytes(1024));
  {
    // The same keys without an answer, to catch the question on screen. The second session opens
    // the same file, so N and Esc also prove that this one saved nothing.
    Session asking("4 1 F5 3 0 0 Enter");
    ASSERT_TRUE(asking.Run(path).ScriptRanOut);
    EXPECT_EQ(asking.Row(23, 3, 20), "Save changes? Y/N:");
    EXPECT_EQ(asking.Ed.State.LoadedPage, 0) << "the new page waits for the answer";
  }
  Session run(std::string("4 1 F5 3 0 0 Enter ") + c.answer);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.LoadedPage, c.loadedPage);
  // After Esc the position has to come back to page 0 together with the page; a CurrentPage left
  // at 2 would label page 0's bytes with page 2's offsets.
  EXPECT_EQ(s.CurrentPage, c.loadedPage);
  // The target's column and row, on whichever page stays in memory.
  EXPECT_EQ(s.CursorRow, 300 % 128 / 8);
  EXPECT_EQ(s.CursorColumn, 300 % 8);
  EXPECT_EQ(static_cast<uint8_t>(test::ReadAll(path)[0]), c.fileByte0);
  if (c.loadedPage == 0) {
    EXPECT_EQ(s.PageBuffer[0], c.bufferByte0) << "the change is still there";
  }
}

// Y writes the 41 and moves on, N moves on and leaves the file as it was, Esc neither writes nor
// leaves the page. One answer is in lower case and one in upper, so both are covered.
INSTANTIATE_TEST_SUITE_P(SaveAnswers, GoToFromAChangedPage,
                         ::testing::Values(LeaveChanged{"Yes", "y", 2, 0x41, 0},
                                           LeaveChanged{"No", "N", 2, 0x00, 0},
                                           LeaveChanged{"Escape", "Esc", 0, 0x00, 0x41}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class OnAnEmptyFile : public ::testing::TestWithParam<const char*> {};

// With no byte to go to or search, each key must leave the key line in place. A prompt would show
// in row 23 instead, as the script has no key that could close it.
TEST_P(OnAnEmptyFile, NothingIsAsked) {
  TempDir dir;
  Session run(GetParam());
  ASSERT_TRUE(run.Run(dir.Write("empty.bin", "")).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
  EXPECT_EQ(run.Ed.State.CurrentPage, 0);
  EXPECT_EQ(run.Ed.State.CursorOffset, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, OnAnEmptyFile, ::testing::Values("F5", "F6", "F7", "F8"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace quor
