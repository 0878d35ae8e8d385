// SPDX-License-Identifier: MIT
#include "screen/prompt_line.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace quor {
namespace {

using test::Session;

// Drives the one-line prompt on row 23 with scripted keys and checks the text it returns, the
// abort flag and the cells it draws. Ask queues the keys before the prompt starts, so one table
// entry is a whole dialogue, and a count of leftover keys shows where the prompt stopped reading.
// The drawing tests call PromptInput directly with a script that has no closing key. The terminal
// then throws ScriptEnded out of the waiting prompt, and the unfinished field stays on the screen
// to be examined.
struct Asked {
  std::string result;
  bool aborted;
};

// The keys have to be queued before Type is called, because Type returns only once the prompt is
// answered. The flag handed back is the one in State, after a check that it agrees with what Type
// itself reported.
Asked Ask(Session& run, std::string_view keys, std::string_view prompt, std::string_view defaultText, int maximum) {
  run.Term.Type(keys);
  const TypedLine typed = run.Ed.Type(prompt, defaultText, maximum);
  EXPECT_EQ(typed.Escaped, run.Ed.State.InputAborted) << "ESC at any prompt sets InputAborted";
  return {typed.Text, run.Ed.State.InputAborted};
}

TEST(PromptLine, EditingKeys) {
  // A printable first key replaces the whole default, so x on "abc" gives "x". A cursor key before
  // it keeps the default: Left x puts the x before the c and gives "abxc".
  struct Case {
    const char* defaultText;
    // The limit cuts the default too. With 9, typing 1 to 9 fills the field and the 0 is dropped;
    // Backspace then frees one place for the 7, which gives 123456787.
    int maximum;
    const char* keys;
    // A std::string, because a result may hold a zero byte: Ctrl-P Up yields 0 and then H, and a
    // plain C string would end before the H.
    std::string result;
    bool aborted;
  } cases[] = {
      {"abc", 50, "x Enter", "x", false},
      {"abc", 50, "Left x Enter", "abxc", false},
      {"abc", 50, "Enter", "abc", false},
      {"abc", 50, "Backspace Enter", "ab", false},
      {"abc", 50, "Home x Enter", "xabc", false},
      {"abc", 50, "Home Del Enter", "bc", false},
      {"abc", 50, "End Left Left Backspace Enter", "bc", false},
      {"abc", 50, "Right x Enter", "abcx", false},
      {"abc", 50, "x y Esc", "xy", true},
      {"abcdefghijk", 9, "Enter", "abcdefghi", false},
      {"", 9, "1 2 3 4 5 6 7 8 9 0 Enter", "123456789", false},
      {"", 9, "1 2 3 4 5 6 7 8 9 0 Backspace 7 Enter", "123456787", false},
      {"abc", 50, "Tab x Enter", "abcx", false},        // a control key still ends the first-key state
      {"abc", 50, "Ctrl-A Enter", "abc", false},
      {"", 50, "Ctrl-P Ctrl-A Enter", "\x01", false},
      {"", 50, "Ctrl-P Enter Enter", "\r", false},
      {"", 50, "Ctrl-P Up Enter", std::string("\0H", 2), false},  // the scan code arrives as a key
      {"", 50, "Ctrl-P Esc Enter", "\x1B", false},
      {"", 50, "#127 #200 Enter", "\x7F\xC8", false},
      {"ab", 50, "F1 Ctrl-Left x Enter", "abx", false},
  };
  for (const auto& c : cases) {
    Session run;
    const Asked asked = Ask(run, c.keys, "Search:", c.defaultText, c.maximum);
    EXPECT_EQ(asked.result, c.result) << c.defaultText << " | " << c.keys;
    EXPECT_EQ(asked.aborted, c.aborted) << c.defaultText << " | " << c.keys;
    // Shows that the last key of the script ended the prompt. In "Ctrl-P Enter Enter" the first
    // Enter is text; had it ended the prompt, one key would be left.
    EXPECT_EQ(run.Term.KeysLeft(), 0u) << c.keys;
  }
}

TEST(PromptLine, OneKeyAnswers) {
  struct Case {
    const char* keys;
    // With a maximum of 1 the first key is the answer and no Enter follows. Letters come back in
    // upper case, and Enter and Esc both give \r, so only the flag tells those two apart.
    std::string result;
    bool aborted;
  } cases[] = {
      {"y", "Y", false},       {"Y", "Y", false},       {"N", "N", false},         {"n", "N", false},
      {"Space", " ", false},   {"Enter", "\r", false},  {"Esc", "\r", true},       {"F1", std::string(1, '\0'), false},
      {"Ctrl-P x", "\x10", false},
  };
  for (const auto& c : cases) {
    Session run;
    const Asked asked = Ask(run, c.keys, "\aSave changes? Y/N:", "", 1);
    EXPECT_EQ(asked.result, c.result) << c.keys;
    EXPECT_EQ(asked.aborted, c.aborted) << c.keys;
    EXPECT_EQ(run.Term.KeysLeft(), 0u) << "both codes of an extended key are taken: " << c.keys;
    // The 18 visible characters of the prompt fill columns 3 to 20, so an echoed answer would
    // stand in column 21.
    EXPECT_EQ(run.Row(23, 21, 21), " ") << "the answer is not echoed: " << c.keys;
    Session again(c.keys);
    const Answer answer = again.Ed.Ask("\aSave changes? Y/N:");
    // Esc has to be tested first: its text is \r, which would otherwise count as kNo like every
    // text other than "Y".
    EXPECT_EQ(answer, c.aborted ? Answer::kEscape : c.result == "Y" ? Answer::kYes : Answer::kNo) << c.keys;
    EXPECT_EQ(again.Ed.State.InputAborted, c.aborted) << c.keys;
  }
}

TEST(PromptLine, SearchFieldPicture) {
  Session run("Ctrl-P Ctrl-A");
  run.Con.ConsoleGoTo(1, 23);
  // The row is filled with # beforehand so that the cells the prompt leaves alone can be told from
  // those it blanks.
  run.Con.ConsoleWrite(std::string(80, '#'));
  try {
    PromptInput(run.Con, 15, "Search:", "abc", 50);
  } catch (const test::ScriptEnded&) {
  }
  // Columns 1, 2, 79 and 80 keep their #. The label takes 3 to 9, the field of 50 takes 10 to 59,
  // and 60 to 78 are blanked. Byte 1 is drawn as the letter 64 above it, A.
  EXPECT_EQ(run.Row(23), "##Search:A" + std::string(49, ' ') + std::string(19, ' ') + "##");
  for (int column = 3; column <= 9; ++column) EXPECT_EQ(run.Attr(column, 23), 15);
  EXPECT_EQ(run.Attr(10, 23), 0x78) << "a control character in the text";
  EXPECT_EQ(run.Attr(11, 23), 7) << "the field itself";
  EXPECT_EQ(run.Con.CursorColumnOnScreen(), 11);
  EXPECT_EQ(run.Con.TextAttr, 7);
}

TEST(PromptLine, DefaultShownWithTheCursorAfterIt) {
  Session run;
  try {
    PromptInput(run.Con, 15, "Search:", "abc", 50);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_EQ(run.Row(23, 3, 9), "Search:");
  EXPECT_EQ(run.Row(23, 10, 12), "abc");
  // The rest of the field is blank: 50 places less the 3 of the default.
  EXPECT_EQ(run.Row(23, 13, 59), std::string(47, ' '));
  EXPECT_EQ(run.Con.CursorColumnOnScreen(), 13);
  EXPECT_EQ(run.Con.CursorRowOnScreen(), 23);
}

TEST(PromptLine, BellInThePromptTakesNoColumn) {
  Session run;
  try {
    PromptInput(run.Con, 15, "\aSave changes? Y/N:", "", 1);
  } catch (const test::ScriptEnded&) {
  }
  EXPECT_EQ(run.Row(23, 3, 20), "Save changes? Y/N:");
  // Were the bell counted as a character, the cursor would stand in column 22.
  EXPECT_EQ(run.Con.CursorColumnOnScreen(), 21);
  EXPECT_EQ(run.Con.BellCount(), 1);
}

TEST(PromptLine, AFieldPastColumnEightyIsCut) {
  Session run;
  const std::string prompt(60, 'p');  // the field would begin at column 63
  // Twenty characters are typed and the maximum would allow them all, but h, i and j find no
  // column left and are dropped.
  const Asked asked = Ask(run, "Home 1 2 3 4 5 6 7 8 9 0 a b c d e f g h i j Enter", prompt, "", 50);
  EXPECT_EQ(asked.result, "1234567890abcdefg") << "17 columns: 63 to 79";
  EXPECT_EQ(run.Row(23, 80, 80), " ") << "column 80 keeps the frame's place";
}

}  // namespace
}  // namespace quor
