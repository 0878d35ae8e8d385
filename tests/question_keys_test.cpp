// SPDX-License-Identifier: MIT
// A Yes/No question is answered only by a key pressed after it appeared: keys
// typed ahead for something else, and the scan code the key reader still holds
// after Ctrl-P and an extended key, are not answers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

struct QuestionCase {
  const char* Name;
  size_t FileSize;
  int64_t TextAt;       // where "xyz" stands in the file, if anywhere (-1: nowhere)
  const char* Keys;     // the script: its keys arrive one at a time, each after a present
  int AheadBeforeKey;   // these keys are typed ahead just before this script key (0: none)
  const char* Ahead;
  int64_t LoadedPage;   // when the keys have run out
  std::vector<std::pair<int64_t, char>> Saved;  // the file's bytes that changed
};
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.Name; }

class Questions : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(Questions, TakeOnlyAKeyPressedAfterTheyAppeared) {
  const QuestionCase& c = GetParam();
  TempDir dir;
  std::string original(c.FileSize, '.');
  if (c.TextAt >= 0) original.replace(static_cast<size_t>(c.TextAt), 3, "xyz");
  const std::string path = dir.Write("f.bin", original);
  Session run(c.Keys);
  if (c.AheadBeforeKey > 0) run.Term.Before(c.AheadBeforeKey, [&] { run.Term.TypeAhead(c.Ahead); });
  const auto out = run.Run(path);
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_EQ(run.Term.KeysLeft(), 0u);
  EXPECT_EQ(run.Ed.State.LoadedPage, c.LoadedPage);
  std::string expected = original;
  for (const auto& [offset, value] : c.Saved) expected[static_cast<size_t>(offset)] = value;
  EXPECT_EQ(test::ReadAll(path), expected);
}

constexpr int64_t kLarge = 3 << 20;

INSTANTIATE_TEST_SUITE_P(
    Cases, Questions,
    ::testing::Values(
        // Ctrl-P F1 on a page's last byte stores 0 and steps on; the scan code 59
        // that F1 leaves behind must not answer "Save changes?": the y does.
        QuestionCase{"ScanCodeLeftByCtrlP", 200, -1, "F2 F2 a End Ctrl-P F1 y", 0, "", 1, {{0, 'a'}, {127, 0}}},
        // Keys typed while the block search runs are dropped when it ends, so
        // neither 4 1 nor PgDn reach the page, and the y answers nothing.
        QuestionCase{"TypedDuringABlockSearch", kLarge, kLarge - 1000, "F7 x y z Enter n", 5, "4 1 PgDn y",
                     (kLarge - 1000) / 128, {}},
        // The search through a changed page asks at once when it leaves it.
        QuestionCase{"TypedDuringTheWalkOfAChangedPage", 300, 200, "4 1 F7 x y z Enter n", 7, "y", 1, {}},
        // Typed ahead of the quit question.
        QuestionCase{"TypedBeforeReallyQuit", 300, -1, "4 1 F10 n", 3, "y", 0, {}}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST(Questions, CtrlCTypedAheadOfAQuestionStillBreaks) {
  TempDir dir;
  const std::string original(300, '.');
  const std::string path = dir.Write("f.bin", original);
  Session run("4 1 PgDn y");
  run.Term.Before(3, [&] { run.Term.TypeAhead("Ctrl-C"); });
  const auto out = run.Run(path);
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.ExitCode, 255);
  EXPECT_EQ(test::ReadAll(path), original);
}

// The page as it will be saved: the byte typed on a page's last byte is on the
// screen, in all three columns, when the save question asks about it.
TEST(Questions, TheSaveQuestionShowsTheByteJustTyped) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", std::string(300, '\0'));
  for (const char* keys : {"F2 F2 F6 7 C Enter A B C D", "F6 7 F Enter 4 4", "F2 F6 7 F Enter 0 6 8"}) {
    SCOPED_TRACE(keys);
    Session run(keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    ASSERT_EQ(run.Row(23, 3, 20), "Save changes? Y/N:");
    // Offset 0x7F: grid row 15, column 7.
    EXPECT_EQ(run.Row(21, 30, 31), "44");
    EXPECT_EQ(run.Row(21, 64, 66), " 68");
    EXPECT_EQ(run.Row(21, 77, 77), "D");
  }
}

struct DroppedCase {
  const char* Name;
  const char* Keys;
  int AheadBeforeKey;  // as in QuestionCase
  const char* Ahead;
  const char* Row23;   // after the answer, until the next key
  std::vector<std::pair<int64_t, char>> Saved;
};
void PrintTo(const DroppedCase& c, std::ostream* os) { *os << c.Name; }

class DroppedAtAQuestion : public ::testing::TestWithParam<DroppedCase> {};

// Keys typed ahead of a question do not answer it, and they are not lost
// without a word either: row 23 counts them after the answer, until the next key.
TEST_P(DroppedAtAQuestion, AreCountedOnRow23) {
  const DroppedCase& c = GetParam();
  TempDir dir;
  const std::string original(300, '.');
  const std::string path = dir.Write("f.bin", original);
  for (const bool nextKey : {false, true}) {
    SCOPED_TRACE(nextKey ? "and one key more" : "after the answer");
    Session run(std::string(c.Keys) + (nextKey ? " Right" : ""));
    run.Term.Before(c.AheadBeforeKey, [&] { run.Term.TypeAhead(c.Ahead); });
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    const std::string row23 = nextKey ? "F1-Help" : c.Row23;
    EXPECT_EQ(run.Row(23, 3, 2 + static_cast<int>(row23.size())), row23);
    std::string expected = original;
    for (const auto& [offset, value] : c.Saved) expected[static_cast<size_t>(offset)] = value;
    EXPECT_EQ(test::ReadAll(path), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedAtAQuestion,
    ::testing::Values(
        // A paste at 0x7C in text mode: ABCD fill the page, the rest waits when the question comes.
        DroppedCase{"PasteOverAPageEnd", "F2 F2 F6 7 C Enter Y", 6, "A B C D E F G H I J",
                    "6 keys typed before the question were not used",
                    {{0x7C, 'A'}, {0x7D, 'B'}, {0x7E, 'C'}, {0x7F, 'D'}}},
        DroppedCase{"OneKey", "F2 F2 F6 7 C Enter N", 6, "A B C D E", "1 key typed before the question was not used",
                    {}},
        DroppedCase{"NoneWaiting", "F2 F2 F6 7 C Enter Y", 6, "A B C D", "F1-Help",
                    {{0x7C, 'A'}, {0x7D, 'B'}, {0x7E, 'C'}, {0x7F, 'D'}}},
        // An extended key counts once, not as its two codes.
        DroppedCase{"BeforeReallyQuit", "F10 n", 1, "x PgDn y", "3 keys typed before the question were not used",
                    {}}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

}  // namespace
}  // namespace quor
