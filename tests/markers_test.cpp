// SPDX-License-Identifier: MIT
// Markers in the editor: Ctrl-K 0-9 sets one with its note, the byte shows
// it, row 23 says it while the cursor is there, Ctrl-Q 0-9 goes to one across
// the save question, and the markers outlive the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "markers_support.h"

namespace quor {
namespace {

using test::HexTagColumn;
using test::DecimalTagColumn;
using test::Line23;
using test::RowOf;
using test::Session;

// Plays editor keys on a marked file and checks each marker in three places: the arrow beside its
// byte, the text on row 23, and the set read back from the store. Every Session is a run of its
// own, so a second one on the same file shows what was kept, while the fixture's state folder ties
// the runs of one test together. Tagged looks for the arrow and Cursor gives the place in the
// file. This constant is the character code of the arrow.
constexpr uint8_t kArrow = 27;
constexpr uint8_t kTagAttr = 14;

class Markers : public test::MarkedFile {
 protected:
  // Whether the byte of the page in memory shows a marker's arrow.
  static bool Tagged(const Session& run, int offset) {
    // Rows and columns come from the offset within its page, so the answer holds only while that
    // page is in memory: 131 is looked up where byte 3 is, at row 6, column 20.
    const int row = RowOf(offset);
    const bool hex = run.Code(HexTagColumn(offset), row) == kArrow;
    const bool decimal = run.Code(DecimalTagColumn(offset), row) == kArrow;
    EXPECT_EQ(hex, decimal) << "the hex and decimal columns say the same of byte " << offset;
    if (hex) {
      EXPECT_EQ(run.Attr(HexTagColumn(offset), row), kTagAttr);
    }
    return hex;
  }
  static int64_t Cursor(const Session& run) { return run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset; }
};

TEST_F(Markers, SetOneWithANoteAndRow23SaysItWhileTheCursorIsThere) {
  Session run("Right Right Ctrl-K 3 c s u m Enter");
  std::string asked;
  // The fifth key is the first letter of the note, so the prompt is seen while still empty.
  run.Term.Before(5, [&] { asked = run.Row(23, 3, 78); });
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(asked, Line23("Note:"));
  EXPECT_TRUE(Tagged(run, 2));
  for (int offset : {0, 1, 3, 127}) EXPECT_FALSE(Tagged(run, offset)) << offset;
  EXPECT_EQ(run.Row(23, 3, 78), Line23("Marker 3: csum"));
  // Columns 9 to 20 hold four values of three columns each; byte 2 is at 15 and 16, and its arrow
  // at 17.
  EXPECT_EQ(run.Row(6, 9, 20), "00 01 02←03 ") << "the arrow stands in the blank after the value";
  const MarkerSet stored = Stored();
  ASSERT_TRUE(stored[3]);
  EXPECT_EQ(stored[3]->Offset, 2);
  EXPECT_EQ(stored[3]->Note, "csum");
  EXPECT_EQ(test::ReadAll(path), original) << "a marker changes nothing in the file";

  // No marker is set in this run, so the arrow can only come from the store. The cursor ends on
  // byte 3, one past the marker.
  Session moved("Right Right Right");
  ASSERT_TRUE(Ran(moved));
  EXPECT_TRUE(Tagged(moved, 2)) << "kept for the next run";
  EXPECT_EQ(moved.Row(23, 3, 76), "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit")
      << "off the marker, the key summary";
  Session back("Right Right Right Left");
  ASSERT_TRUE(Ran(back));
  EXPECT_EQ(back.Row(23, 3, 78), Line23("Marker 3: csum")) << "a move within the page shows it too";
}

TEST_F(Markers, EnterAloneSetsOneWithoutANoteAndEscSetsNone) {
  Session none("Ctrl-K 0 Enter");
  ASSERT_TRUE(Ran(none));
  EXPECT_EQ(none.Row(23, 3, 78), Line23("Marker 0"));
  ASSERT_TRUE(Stored()[0]);
  EXPECT_EQ(Stored()[0]->Note, "");

  // Esc comes after two letters are typed, so a note already begun is dropped along with its
  // marker.
  Session escaped("Right Ctrl-K 5 a b Esc");
  ASSERT_TRUE(Ran(escaped));
  EXPECT_FALSE(Stored()[5]);
  EXPECT_FALSE(Tagged(escaped, 1));
  EXPECT_TRUE(Tagged(escaped, 0)) << "the other marker stays";
}

TEST_F(Markers, SettingOneAgainMovesItWithItsNewNote) {
  Session run("Right Ctrl-K 4 o l d Enter PgDn Right Right Ctrl-K 4 n e w Enter");
  ASSERT_TRUE(Ran(run));
  // The second place is 1 + 128 + 2 = 131: PgDn keeps the cursor's place within the page, and two
  // steps right follow.
  EXPECT_TRUE(Tagged(run, 131));
  EXPECT_EQ(run.Row(23, 3, 78), Line23("Marker 4: new"));
  const MarkerSet stored = Stored();
  ASSERT_TRUE(stored[4]);
  EXPECT_EQ(stored[4]->Offset, 131);
  for (int n = 0; n < kMarkerCount; ++n) EXPECT_EQ(stored[static_cast<size_t>(n)].has_value(), n == 4) << n;
  Session first("");
  ASSERT_TRUE(Ran(first));
  EXPECT_FALSE(Tagged(first, 1)) << "the old place is no marker's now";
}

TEST_F(Markers, ANoteKeepsItsControlCodesAndShowsThemAsTypedTextDoes) {
  // Ctrl-P Ctrl-A, Ctrl-P Ctrl-J and Ctrl-P Enter put codes 1, 10 and 13 in.
  Session run("Ctrl-K 2 a Ctrl-P Ctrl-A b Ctrl-P Ctrl-J Ctrl-P Enter \\ Enter");
  ASSERT_TRUE(Ran(run));
  ASSERT_TRUE(Stored()[2]);
  // The literal is split after \x01 because b is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(Stored()[2]->Note, "a\x01" "b\x0A\x0D\\");
  Session again("");
  ASSERT_TRUE(Ran(again));
  EXPECT_EQ(again.Row(23, 3, 78), Line23("Marker 2: aAbJM\\")) << "read back whole from the store";
  // The text starts at column 3 and its heading takes ten characters, so the note begins at 13.
  // Codes 1, 10 and 13 are then at 14, 16 and 17, drawn as A, J and M; the attribute tells them
  // from typed letters.
  for (const int column : {14, 16, 17}) EXPECT_EQ(again.Attr(column, 23), 0x78) << column;
  EXPECT_EQ(again.Attr(13, 23), 7);
  const std::string kept = test::ReadAll(Store());
  // The backslash is escaped as well, since a bare one would be read as the start of an escape.
  EXPECT_NE(kept.find("2 0 a\\x01b\\x0A\\x0D\\x5C\n"), std::string::npos) << kept;
}

// Marker 6 on page 2 (offset 300 of a longer file); page 0 changed before Ctrl-Q 6.
TEST_F(Markers, GoingToOneCrossesPagesThroughTheSaveQuestion) {
  // Four hundred bytes put offset 300 on page 2, which covers 256 to 383, so going there from page
  // 0 has to leave a changed page.
  const std::string longer = test::CountingBytes(400);
  dir.Write("f.bin", longer);
  Session set("F5 3 0 0 Enter Ctrl-K 6 Enter Ctrl-Home");
  ASSERT_TRUE(Ran(set));
  struct Answer {
    const char* keys;
    int64_t cursor;
    char byte0;      // on disk afterwards
    bool changed;    // page 0 still changed in memory
  } answers[] = {{"y", 300, 'A', false}, {"n", 300, '\0', false}, {"Esc", 1, '\0', true}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.keys);
    // The answer y writes to the file, so each round starts from fresh bytes. The path is the
    // same, so marker 6 is still found.
    dir.Write("f.bin", longer);
    Session run(std::string("4 1 Ctrl-Q 6 ") + a.keys);
    std::string asked;
    // The keys 4 and 1 type the hex value of A into byte 0 and leave the cursor on byte 1. The
    // fifth key is the answer to the question.
    run.Term.Before(5, [&] { asked = run.Row(23, 3, 20); });
    ASSERT_TRUE(Ran(run));
    EXPECT_EQ(asked, "Save changes? Y/N:");
    EXPECT_EQ(Cursor(run), a.cursor);
    EXPECT_EQ(test::ReadAll(path)[0], a.byte0);
    // After y or n the buffer holds page 2, just read and equal to its disk copy; after Esc it is
    // still page 0 with the typed byte.
    EXPECT_EQ(run.Ed.State.PageBuffer[0] != run.Ed.State.DiskPage[0], a.changed);
  }
  Session back("Right Ctrl-Q 6 Ctrl-O");
  ASSERT_TRUE(Ran(back));
  EXPECT_EQ(Cursor(back), 1) << "Ctrl-O comes back";
}

TEST_F(Markers, OneNotSetIsSaidAndNothingMoves) {
  Session run("Right Ctrl-Q 7");
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(Cursor(run), 1);
  EXPECT_EQ(run.Row(23, 3, 76), test::Words23("Marker 7 is not set"));
  EXPECT_EQ(run.Con.BellCount(), 1);
}

TEST_F(Markers, OnePastTheEndOfAShrunkFileIsSaidAndNotGoneTo) {
  Session set("F5 2 5 0 Enter Ctrl-K 5 t a i l Enter Ctrl-Home Ctrl-K 1 Enter");
  ASSERT_TRUE(Ran(set));
  // Marker 5 was set at 250, or 0xFA. With 200 bytes left the last offset is 199, and the notice
  // gives the size, 0xC8.
  ASSERT_EQ(::truncate(path.c_str(), 200), 0);
  Session run("Right Ctrl-Q 5");
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(Cursor(run), 1);
  EXPECT_EQ(run.Row(23, 3, 76), test::Words23("Marker 5 at 0xFA is past the end (0xC8)"));
  EXPECT_TRUE(Stored()[5]) << "the marker is kept: the file may grow back";
  Session typed("Right Ctrl-Q G m 5 Enter Esc");
  std::string refused;
  // Key 7 is the Esc, so this sees the prompt after Enter was refused, with the typed m5 still in
  // it.
  typed.Term.Before(7, [&] { refused = typed.Row(23, 3, 45); });
  ASSERT_TRUE(Ran(typed));
  const std::string prompt = "0xFA is past the end (0xC8)  Go to:m5";
  EXPECT_EQ(refused, prompt + std::string(43 - prompt.size(), ' ')) << "the prompt stays, with the reason";
  EXPECT_EQ(Cursor(typed), 1);
}

// The same file by another name (a symbolic link, a relative path) finds the same markers.
TEST_F(Markers, AreTheFilesWhateverNameItIsOpenedBy) {
  Session set("Right Ctrl-K 8 Enter");
  ASSERT_TRUE(Ran(set));
  const std::string link = dir.PathOf("link.bin");
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  Session run("Ctrl-Q 8");
  // Ran would open the file by its first name, so the link is passed to Run directly.
  ASSERT_TRUE(run.Run(link).ScriptRanOut);
  EXPECT_EQ(Cursor(run), 1);
  EXPECT_TRUE(Tagged(run, 1));
}

TEST_F(Markers, EveryDigitIsAMarkerOfItsOwn) {
  std::string keys;
  // Each round marks the byte under the cursor and steps right, so marker n ends up at offset n.
  for (int n = 0; n < kMarkerCount; ++n) keys += "Ctrl-K " + std::to_string(n) + " Enter Right ";
  Session set(keys);
  ASSERT_TRUE(Ran(set));
  for (int n = 0; n < kMarkerCount; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(Stored()[static_cast<size_t>(n)]);
    EXPECT_EQ(Stored()[static_cast<size_t>(n)]->Offset, n);
    // A run opens on byte 0, where going to marker 0 would show no move, so End is pressed first.
    Session go("End Ctrl-Q " + std::to_string(n));
    ASSERT_TRUE(Ran(go));
    EXPECT_EQ(Cursor(go), n);
  }
}

TEST_F(Markers, AnEmptyFileHasNoByteToMark) {
  dir.Write("f.bin", "");
  Session run("Ctrl-K 1 Ctrl-Q G");
  ASSERT_TRUE(Ran(run));
  // Ctrl-K and Ctrl-Q G are both tried, as neither has a byte to work on here.
  EXPECT_FALSE(Stored()[1]);
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << "no prompt opened";
}

TEST_F(Markers, WorkInViewOnlyMode) {
  Session run("Right Ctrl-K 1 Enter");
  // Set before the run starts, so the whole script is played in this mode. Markers live outside
  // the file, so they can still be stored.
  run.Ed.State.ReadOnly = true;
  ASSERT_TRUE(Ran(run));
  ASSERT_TRUE(Stored()[1]);
  EXPECT_EQ(test::ReadAll(path), original);
}

}  // namespace
}  // namespace quor
