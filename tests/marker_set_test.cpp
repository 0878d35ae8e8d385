// SPDX-License-Identifier: MIT
// The text the markers are kept in: every note and key comes back as it was,
// and a text that is not one the program writes is refused, changing nothing.
#include <gtest/gtest.h>

#include <string>

#include "features/places/marker_set.h"

namespace quor {
namespace {

// Checks the marker text in both directions, with no file on disk: EncodeMarkers turns a key and a
// set into text, and DecodeMarkers turns such a text back into a set or returns a refusal. The
// sets are built by hand, and slot 1 of the set being read into is filled beforehand, so that what
// a decode clears and what a refusal leaves alone can both be seen. The last test asks MarkerAt
// which marker stands for an offset.
const std::string kKey = "/data/disk.img";
const std::string kHead = "quorlin markers 1\nkey /data/disk.img\n";

TEST(MarkerText, EveryByteOfANoteAndAKeyComesBack) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  const std::string key = "/odd\nname\\x41/" + every;
  MarkerSet markers;
  markers[0] = Marker{0, ""};
  // The largest signed 64-bit offset has to survive. The two notes share out the byte values: this
  // one runs from 0 up to the length limit, the next holds the last 60, 196 to 255.
  markers[4] = Marker{0x7FFFFFFFFFFFFFFF, every.substr(0, kMostNoteLength)};
  markers[9] = Marker{4096, every.substr(196)};
  const std::string text = EncodeMarkers(key, markers);
  // A raw line feed inside the key or a note would end its line early, so control codes must be
  // escaped; bytes from 128 up may stand as they are.
  for (const char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte != 127)) << "a control code kept as itself: " << int{byte};
  }
  MarkerSet read;
  // Slot 1 is empty in the encoded set, so this entry must be gone afterwards: a decode replaces
  // the set and does not add to it.
  read[1] = Marker{1, "left over"};
  ASSERT_FALSE(DecodeMarkers(text, key, read));
  for (size_t n = 0; n < markers.size(); ++n) {
    ASSERT_EQ(read[n].has_value(), markers[n].has_value()) << n;
    if (!read[n]) continue;
    EXPECT_EQ(read[n]->Offset, markers[n]->Offset) << n;
    EXPECT_EQ(read[n]->Note, markers[n]->Note) << n;
  }
  EXPECT_EQ(EncodeMarkers(kKey, {}), kHead);
}

TEST(MarkerText, AnEmptyTextHoldsNone) {
  MarkerSet read;
  read[1] = Marker{1, "x"};
  EXPECT_FALSE(DecodeMarkers("", kKey, read));
  EXPECT_FALSE(read[1]);
}

TEST(MarkerText, OneThatIsNotAsWrittenIsRefused) {
  struct Case {
    std::string text;
    std::string refusal;
  } cases[] = {
      {"quorlin markers 2\nkey /data/disk.img\n", "marker file is damaged at line 1"},
      {"quorlin markers 1\n", "marker file is damaged at line 2"},
      {"quorlin markers 1\nkey /data/disk.im\\q\n", "marker file is damaged at line 2"},
      {"quorlin markers 1\nkey /other/disk.img\n", "marker file holds another file's markers"},
      {kHead + "3 100 a note", "marker file is damaged at line 3"},
      {kHead + "3 100\n3 200\n", "marker file is damaged at line 4"},
      {kHead + "3 -1\n", "marker file is damaged at line 3"},
      {kHead + "3 +1\n", "marker file is damaged at line 3"},
      {kHead + "3 0x10\n", "marker file is damaged at line 3"},
      {kHead + "3 99999999999999999999\n", "marker file is damaged at line 3"},
      {kHead + "10 5\n", "marker file is damaged at line 3"},
      {kHead + "a 5\n", "marker file is damaged at line 3"},
      {kHead + "3\n", "marker file is damaged at line 3"},
      {kHead + "3 5  two blanks\n", ""},
      {kHead + "3 5 tab\there\n", "marker file is damaged at line 3"},
      {kHead + "3 5 \\x4\n", "marker file is damaged at line 3"},
      {kHead + "3 5 \\y41\n", "marker file is damaged at line 3"},
      {kHead + "3 5 \\x4G\n", "marker file is damaged at line 3"},
      {kHead + "3 5 " + std::string(kMostNoteLength + 1, 'n') + "\n", "marker file is damaged at line 3"},
      {kHead + "\n", "marker file is damaged at line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MarkerSet read;
    read[1] = Marker{1, "kept"};
    const Refusal refusal = DecodeMarkers(c.text, kKey, read);
    EXPECT_EQ(refusal.value_or(""), c.refusal);
    if (refusal) {
      ASSERT_TRUE(read[1]) << "a refused text changes nothing";
      EXPECT_EQ(read[1]->Note, "kept");
    }
  }
}

TEST(MarkerText, TheLowestNumberStandsForAByte) {
  MarkerSet markers;
  markers[7] = Marker{10, ""};
  markers[2] = Marker{10, ""};
  markers[5] = Marker{11, ""};
  EXPECT_EQ(MarkerAt(markers, 10), 2);
  EXPECT_EQ(MarkerAt(markers, 11), 5);
  // No marker gives -1, because 0 is itself a marker's number.
  EXPECT_EQ(MarkerAt(markers, 12), -1);
}

}  // namespace
}  // namespace quor
