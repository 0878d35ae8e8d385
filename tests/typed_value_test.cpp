// SPDX-License-Identifier: MIT
// Ctrl-V: a value typed as "TYPE NUMBER" and written over the bytes from the
// cursor, in the chosen byte order, as bytes typed into the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/session.h"
#include "support/test_names.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::Spelled;
using test::TempDir;

// The keys that answer the Value prompt with the text.
std::string ValueKeys(std::string_view text) { return "Ctrl-V " + Spelled(text) + " Enter"; }

// Takes ints because a brace list of char would refuse 0xFF as a narrowing conversion where char
// is signed; the cast keeps the low eight bits. The length comes from the number of values, so
// zero bytes count too: {0x00, 0x80} gives two bytes, where a C string literal converted to
// std::string would stop before the first.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// A page of 0xAA, so that every typed byte here is a change.
const std::string kFill(300, '\xAA');

// One value that must be accepted. The length of bytes is also the type's width, and the test
// derives the cursor and the untouched rest of the page from it, so it has to hold the whole
// value: two bytes for u16 7, though one of them is zero.
struct Typed {
  const char* text;
  const char* order;
  std::string bytes;  // written from offset 0
};

// GoogleTest finds this through the argument's namespace and uses it when it prints a parameter;
// otherwise it would dump the struct's raw bytes, pointers included.
void PrintTo(const Typed& c, std::ostream* os) { *os << c.order << " " << c.text; }

// An empty fixture that gives these cases a suite of their own: INSTANTIATE_TEST_SUITE_P feeds the
// TEST_P tests of one fixture, and each table here has its own parameter type.
class TypedValueWrites : public ::testing::TestWithParam<Typed> {};

// Answers the prompt once at offset 0 of the filled page, then checks memory, cursor, screen, bell
// and disk in turn. The change mark is looked for only on the bytes before the last, because the
// cursor stands on that one; a one-byte value thus has no mark to check.
TEST_P(TypedValueWrites, TheBytesInTheOrderAsTypedBytes) {
  const Typed& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFill);
  // A session starts in little-endian order, so only the BE cases need the switch, and it must
  // come before the value is typed. The std::string makes == compare the text rather than two
  // pointers.
  Session run((c.order == std::string("BE") ? "Ctrl-E " : "") + ValueKeys(c.text));
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const auto& s = run.Ed.State;
  const auto width = static_cast<int>(c.bytes.size());
  EXPECT_EQ(std::string(s.PageBuffer.begin(), s.PageBuffer.begin() + width), c.bytes);
  // The page is 128 bytes, so after a u32 the remaining 124 must still be 0xAA. A value written
  // too wide, such as u16 7 as 07 00 00 00, fails here although its first two bytes are right.
  EXPECT_EQ(std::string(s.PageBuffer.begin() + width, s.PageBuffer.end()), kFill.substr(0, 128 - c.bytes.size()))
      << "nothing after the value";
  // The cursor does not step past the value: a u32 at offset 0 leaves it at 3, a u8 at 0. That is
  // why scripts further down press Right before they type the next value.
  EXPECT_EQ(s.CursorOffset, width - 1) << "the cursor on the value's last byte";
  // Nine columns with the offset right-aligned. One digit is enough because the widest type has
  // eight bytes, which puts the cursor at 7 at most.
  EXPECT_EQ(run.Row(4, 58, 66), "        " + std::to_string(width - 1));
  // Each byte carries the change mark, as a byte typed in is.
  for (int k = 0; k + 1 < width; ++k) EXPECT_EQ(run.Attr(9 + 3 * k, 6), 15) << "byte " << k;
  // The help line is back on row 23, so the prompt has closed and no message took its place.
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");
  EXPECT_EQ(run.Con.BellCount(), 0);
  EXPECT_EQ(test::ReadAll(path), kFill) << "saved only through the question";
}

// The integer cases include ends of the ranges and negative numbers: i16 -2 is 0xFFFE, stored as
// FE FF in little-endian order and FF FE in big-endian. f32 1.5 is 0x3FC00000, and f32 -0 differs
// from 0 in its top bit alone, so it must not be written as four zero bytes. The test name takes
// in the order as well as the text, because GoogleTest needs unique names and u16 0x1234 is listed
// once for each order.
INSTANTIATE_TEST_SUITE_P(
    Types, TypedValueWrites,
    ::testing::Values(
        Typed{"u8 255", "LE", Bytes({0xFF})}, Typed{"u8 0x7f", "BE", Bytes({0x7F})},
        Typed{"u8 0", "LE", Bytes({0x00})}, Typed{"u8 +5", "LE", Bytes({0x05})},
        Typed{"i8 -2", "LE", Bytes({0xFE})}, Typed{"i8 -128", "BE", Bytes({0x80})},
        Typed{"i8 127", "LE", Bytes({0x7F})},
        Typed{"u16 0x1234", "LE", Bytes({0x34, 0x12})}, Typed{"u16 0x1234", "BE", Bytes({0x12, 0x34})},
        Typed{"u16 65535", "LE", Bytes({0xFF, 0xFF})},
        Typed{"i16 -2", "LE", Bytes({0xFE, 0xFF})}, Typed{"i16 -2", "BE", Bytes({0xFF, 0xFE})},
        Typed{"i16 -32768", "LE", Bytes({0x00, 0x80})}, Typed{"i16 32767", "BE", Bytes({0x7F, 0xFF})},
        Typed{"u32 305419896", "LE", Bytes({0x78, 0x56, 0x34, 0x12})},
        Typed{"u32 0x12345678", "BE", Bytes({0x12, 0x34, 0x56, 0x78})},
        Typed{"u32 4294967295", "LE", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        Typed{"i32 -2", "LE", Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        Typed{"i32 -2147483648", "LE", Bytes({0x00, 0x00, 0x00, 0x80})},
        Typed{"i32 2147483647", "BE", Bytes({0x7F, 0xFF, 0xFF, 0xFF})},
        Typed{"u64 0xFFFFFFFFFFFFFFFF", "LE", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        Typed{"u64 0x0102030405060708", "LE", Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        Typed{"u64 0x0102030405060708", "BE", Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        Typed{"i64 -9223372036854775808", "LE", Bytes({0, 0, 0, 0, 0, 0, 0, 0x80})},
        Typed{"i64 9223372036854775807", "BE", Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        Typed{"i64 -2", "LE", Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        Typed{"f32 1.5", "LE", Bytes({0x00, 0x00, 0xC0, 0x3F})},
        Typed{"f32 1.5", "BE", Bytes({0x3F, 0xC0, 0x00, 0x00})},
        Typed{"f32 -0", "LE", Bytes({0x00, 0x00, 0x00, 0x80})},
        Typed{"f32 inf", "LE", Bytes({0x00, 0x00, 0x80, 0x7F})},
        Typed{"f32 -inf", "BE", Bytes({0xFF, 0x80, 0x00, 0x00})},
        // 0.1 has no exact float: the nearest, 0x3DCCCCCD.
        Typed{"f32 0.1", "LE", Bytes({0xCD, 0xCC, 0xCC, 0x3D})},
        // The smallest float there is, below the normal ones, is still a value.
        Typed{"f32 1.4e-45", "LE", Bytes({0x01, 0x00, 0x00, 0x00})},
        Typed{"f64 -0.1", "LE", Bytes({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF})},
        Typed{"f64 -0.1", "BE", Bytes({0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A})},
        Typed{"f64 nan", "LE", Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x7F})},
        Typed{"f64 +1e308", "BE", Bytes({0x7F, 0xE1, 0xCC, 0xF3, 0x85, 0xEB, 0xC8, 0xA0})},
        // The type in capitals, and blanks around the words.
        Typed{"U16 7", "LE", Bytes({0x07, 0x00})}, Typed{"  u16   7  ", "BE", Bytes({0x00, 0x07})}),
    [](const auto& param_info) { return test::KeysName(std::string(param_info.param.order) + " " + param_info.param.text); });

// One answer that must be turned down. The keys in before run first, and where they put the cursor
// decides how many bytes are left for the type.
struct Refused {
  const char* name;
  const char* before;  // keys that place the cursor
  const char* text;
  const char* message;  // row 23 from column 3
  // 300 bytes make two full pages of 128 and a last one of 44, so on the first page the end of the
  // page and the end of the file are different places. A case can ask for a shorter file, but not
  // a longer one, as it is cut from kFill.
  int size = 300;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class TypedValueRefuses : public ::testing::TestWithParam<Refused> {};

// Runs two sessions on the same file: one with the placing keys alone, one with the value typed
// after them. The first tells where the cursor should still be, so no case has to state a page and
// offset. They can share the file only because neither saves, which the last check confirms.
TEST_P(TypedValueRefuses, WithAMessageAndABeepChangingNothing) {
  const Refused& c = GetParam();
  TempDir dir;
  const std::string file = kFill.substr(0, static_cast<size_t>(c.size));
  const std::string path = dir.Write("f.bin", file);
  Session placed(c.before);
  ASSERT_TRUE(placed.Run(path).ScriptRanOut);
  Session run(std::string(c.before) + " " + ValueKeys(c.text));
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const std::string message = c.message;
  // Row takes its first and last column, both included: the 27 characters of "The number does not
  // fit f32" fill columns 3 to 29.
  EXPECT_EQ(run.Row(23, 3, 2 + static_cast<int>(message.size())), message);
  // The rest up to column 79 must be blank, 50 columns in that example, so that nothing of the
  // prompt or the typed text shows behind a shorter message. A message has at most the 77 columns
  // from 3 to 79.
  EXPECT_EQ(run.Row(23, 3 + static_cast<int>(message.size()), 79), std::string(77 - message.size(), ' '));
  // The one beep belongs to the refusal, so the placing keys must not beep themselves.
  EXPECT_EQ(run.Con.BellCount(), 1);
  const auto& s = run.Ed.State;
  // Equality over the whole page also rules out a value written in part before the lack of room
  // was noticed.
  EXPECT_EQ(s.PageBuffer, s.DiskPage) << "no byte changed";
  EXPECT_EQ(s.CurrentPage, placed.Ed.State.CurrentPage);
  EXPECT_EQ(s.CursorOffset, placed.Ed.State.CursorOffset) << "the cursor stays";
  EXPECT_EQ(test::ReadAll(path), file);
}

// Where room runs out: End puts the cursor on 127 and Left on 126, so a u32 finds two of its four
// bytes. Ctrl-End goes to 299 and two Lefts to 297, which leaves three for a u64. In the file of
// 256 bytes the last byte ends both its page and the file, and the message must name the file.
// Among the numbers, 1e-46 is under half the smallest float, about 1.4e-45, and would round to
// zero; it is refused rather than stored as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedValueRefuses,
    ::testing::Values(
        Refused{"UnknownType", "", "x32 5", "Unknown type x32: use u8 i8 u16 i16 u32 i32 u64 i64 f32 f64"},
        Refused{"AWordAlone", "", "abc", "Not a number or a type: abc (u8 i8 u16 i16 u32 i32 u64 i64 f32 f64)"},
        Refused{"NoNumber", "", "u32", "A number must follow the type: u32 1234"},
        Refused{"U8Above", "", "u8 256", "The number does not fit u8: 0 to 255"},
        Refused{"U8Negative", "", "u8 -1", "The number does not fit u8: 0 to 255"},
        Refused{"I8Below", "", "i8 -129", "The number does not fit i8: -128 to 127"},
        Refused{"I8Above", "", "i8 128", "The number does not fit i8: -128 to 127"},
        Refused{"U16Above", "", "u16 0x10000", "The number does not fit u16: 0 to 65535"},
        Refused{"I16Above", "", "i16 32768", "The number does not fit i16: -32768 to 32767"},
        Refused{"U32Above", "", "u32 4294967296", "The number does not fit u32: 0 to 4294967295"},
        Refused{"I32Below", "", "i32 -2147483649", "The number does not fit i32: -2147483648 to 2147483647"},
        Refused{"U64Above", "", "u64 18446744073709551616", "The number does not fit u64: 0 to 18446744073709551615"},
        Refused{"I64Above", "", "i64 9223372036854775808",
                "The number does not fit i64: -9223372036854775808 to 9223372036854775807"},
        Refused{"I64Below", "", "i64 -9223372036854775809",
                "The number does not fit i64: -9223372036854775808 to 9223372036854775807"},
        Refused{"F32Above", "", "f32 1e39", "The number does not fit f32"},
        Refused{"F64Above", "", "f64 -1e309", "The number does not fit f64"},
        Refused{"F32TooSmall", "", "f32 1e-46", "The number does not fit f32"},
        Refused{"LetterInTheNumber", "", "u16 12z", "Not a number for u16: 12z"},
        Refused{"HexWithoutDigits", "", "u16 0x", "Not a number for u16: 0x"},
        Refused{"TwoSigns", "", "i16 --2", "Not a number for i16: --2"},
        Refused{"TwoNumbers", "", "u32 1 2", "Not a number for u32: 1 2"},
        Refused{"TwoPoints", "", "f32 1.5.5", "Not a number for f32: 1.5.5"},
        Refused{"HexFloat", "", "f64 0x1p3", "Not a number for f64: 0x1p3"},
        Refused{"SignedFloatSigns", "", "f32 +-1", "Not a number for f32: +-1"},
        Refused{"PastThePage", "End Left", "u32 1", "u32 needs 4 bytes; 2 bytes are left to the end of the page"},
        Refused{"PastThePageByOne", "End", "u16 1", "u16 needs 2 bytes; 1 byte is left to the end of the page"},
        Refused{"PastTheFile", "Ctrl-End Left Left", "u64 1",
                "u64 needs 8 bytes; 3 bytes are left to the end of the file"},
        Refused{"PastTheFileOnAFullLastPage", "Ctrl-End", "u16 1",
                "u16 needs 2 bytes; 1 byte is left to the end of the file", 256}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Ctrl-V is the whole script: the refusal must come at once, because a prompt that opened would
// stand on row 23 in place of the message when the keys run out.
TEST(TypedValue, RefusedWhenViewOnlyWithoutAPrompt) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFill);
  Session run("Ctrl-V");
  // Set before Run, so that it already holds when the first key is read.
  run.Ed.State.ReadOnly = true;
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 34), "View only: no value can be typed");
  EXPECT_EQ(run.Con.BellCount(), 1);
  EXPECT_EQ(run.Ed.State.PageBuffer, run.Ed.State.DiskPage);
}

// The first script ends inside the prompt, so the screen is checked with the field still open. The
// later ones leave it, and must do so without a message or a beep.
TEST(TypedValue, ThePromptOnRow23AndEscChangesNothing) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", kFill);
  Session asking("Ctrl-V u");
  ASSERT_TRUE(asking.Run(path).ScriptRanOut);
  EXPECT_EQ(asking.Row(23, 3, 9), "Value:u") << "the field right after the prompt, as at every prompt";
  EXPECT_EQ(asking.Attr(3, 23), 15);
  // One column past the typed u, which stands in column 9 after the six characters of "Value:".
  EXPECT_EQ(asking.Con.CursorColumnOnScreen(), 10);
  EXPECT_EQ(asking.Con.CursorRowOnScreen(), 23);

  // Three ways out that write nothing: Esc although "u32 7" would be a valid value, Enter on an
  // empty field, and Enter on blanks alone. Each runs in a new session, because after an accepted
  // value Ctrl-V offers the last text again and Enter would write it.
  for (const char* keys : {"Ctrl-V u 3 2 Space 7 Esc", "Ctrl-V Enter", "Ctrl-V Space Space Enter"}) {
    Session run(keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Ed.State.PageBuffer, run.Ed.State.DiskPage) << keys;
    EXPECT_EQ(run.Ed.State.CursorOffset, 0) << keys;
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << keys;
    EXPECT_EQ(run.Con.BellCount(), 0) << keys;
  }
}

// A script and the page it must leave. The file counts up from 0, so on the first page a byte
// equal to its own offset is one that was left alone or put back.
struct Followed {
  const char* name;
  std::string keys;
  // Can run on past the typed bytes, to show that the next one kept its old value.
  std::string bytes;  // the page's bytes from offset `at` afterwards
  // Tells apart a byte typed as digits, which moves the cursor on, from a value, which leaves it
  // on its last byte.
  int cursor;
  int at = 0;
};

void PrintTo(const Followed& c, std::ostream* os) { *os << c.name; }

class TypedValueThen : public ::testing::TestWithParam<Followed> {};

// Compares only the bytes the case lists, then the cursor. None of the scripts leaves the page, so
// the file must still be as it was written.
TEST_P(TypedValueThen, LeavesThePageAsTyped) {
  const Followed& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("f.bin", test::CountingBytes(300));
  Session run(c.keys);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const auto& s = run.Ed.State;
  EXPECT_EQ(std::string(s.PageBuffer.begin() + c.at, s.PageBuffer.begin() + c.at + static_cast<int>(c.bytes.size())),
            c.bytes);
  EXPECT_EQ(s.CursorOffset, c.cursor);
  EXPECT_EQ(test::ReadAll(path), test::CountingBytes(300));
}

// u16 0x1234 writes 34 12 and leaves the cursor at 1; Right goes to 2, where the bare 7 becomes 07
// 00. The zero at 3 proves it was taken as u16, since a u8 would have left the 3 there; the case
// with the refused i8 works the same way. For F4, the u32 puts 44 33 22 11 at 0 to 3, Left goes to
// 2, and F4 restores the 2 and steps to 3. For F9, 0x41 is at 0 and 200 at 1, and F9 writes 0x41
// at 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedValueThen,
    ::testing::Values(
        // The first type left out is u8, the first the value row shows; then the last one typed.
        Followed{"FirstTypeIsU8", ValueKeys("200"), Bytes({200, 1, 2}), 0},
        Followed{"LastTypeAgain", ValueKeys("u16 0x1234") + " Right " + ValueKeys("7"), Bytes({0x34, 0x12, 7, 0, 4}), 3},
        Followed{"ARefusalKeepsTheLastType",
                 ValueKeys("u16 5") + " Right " + ValueKeys("i8 -129") + " " + ValueKeys("9"),
                 Bytes({5, 0, 9, 0, 4}), 3},
        // The text is offered again: Enter alone repeats it.
        Followed{"TheLastTextIsTheDefault", ValueKeys("u16 0x1234") + " Right Ctrl-V Enter",
                 Bytes({0x34, 0x12, 0x34, 0x12, 4}), 3},
        // F4 undoes one typed byte, F3 all of them.
        Followed{"F4UndoesOneOfThem", ValueKeys("u32 0x11223344") + " Left F4", Bytes({0x44, 0x33, 2, 0x11, 4}), 3},
        Followed{"F3UndoesThemAll", ValueKeys("u32 0x11223344") + " F3 y", Bytes({0, 1, 2, 3, 4}), 3},
        // F9 keeps writing the last byte value typed into a cell.
        Followed{"F9KeepsItsValue", "4 1 " + ValueKeys("u8 200") + " Right F9", Bytes({0x41, 200, 0x41, 3}), 3},
        // In the text column Ctrl-V is the command too; Ctrl-P Ctrl-V types its code.
        Followed{"InTextMode", "F2 F2 " + ValueKeys("i16 -1"), Bytes({0xFF, 0xFF, 2}), 1},
        Followed{"CtrlPCtrlVIsTheCode", "F2 F2 Ctrl-P Ctrl-V", Bytes({22, 1}), 1},
        // A value ending on the page's last byte stays on the page: no question yet.
        Followed{"EndingOnTheLastByte", "End Left " + ValueKeys("u16 0xBEEF"), Bytes({125, 0xEF, 0xBE}), 127, 125}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The first session stops at the question; the second repeats its keys and answers y. They can
// share the file because the first wrote nothing. Each byte order gets a new folder, since the
// second session changes the file.
TEST(TypedValue, SavedThroughTheQuestionWhenThePageIsLeft) {
  for (const char* order : {"", "Ctrl-E "}) {
    TempDir dir;
    const std::string path = dir.Write("f.bin", test::CountingBytes(300));
    const std::string keys = order + ValueKeys("u16 0xBEEF") + " PgDn";
    Session asking(keys);
    ASSERT_TRUE(asking.Run(path).ScriptRanOut);
    EXPECT_EQ(asking.Row(23, 3, 20), "Save changes? Y/N:") << order;
    EXPECT_EQ(test::ReadAll(path), test::CountingBytes(300)) << "nothing written before the answer";

    Session saving(keys + " y");
    ASSERT_TRUE(saving.Run(path).ScriptRanOut);
    // Comparing the whole file shows that the save neither moved nor cut the bytes after the
    // value.
    std::string expected = test::CountingBytes(300);
    // The low byte of 0xBEEF is EF: it comes first in little-endian order and last after Ctrl-E.
    expected.replace(0, 2, *order ? Bytes({0xBE, 0xEF}) : Bytes({0xEF, 0xBE}));
    EXPECT_EQ(test::ReadAll(path), expected) << order;
    // The PgDn that raised the question is still carried out after the save. Pages count from 0,
    // so this is the second.
    EXPECT_EQ(saving.Ed.State.CurrentPage, 1);
  }
}

}  // namespace
}  // namespace quor
