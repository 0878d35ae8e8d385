// SPDX-License-Identifier: MIT
// The journal's records: what is written reads back whole, and a torn or
// damaged record is never taken for one, nor does it hide the records after it.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "features/journal/journal_record.h"
#include "support/loaded_zlib.h"

namespace quor {
namespace {

JournalRecord Sample(uint64_t sequence, size_t count = 3, std::string path = "/data/disk image.bin") {
  JournalRecord r;
  r.What = sequence % 2 == 0 ? JournalRecord::Kind::kUndo : JournalRecord::Kind::kSave;
  r.Sequence = sequence;
  r.Seconds = 1714557296 + static_cast<int64_t>(sequence);
  r.Nanoseconds = 999999999;
  r.Device = 0x0803;
  r.Inode = 0x123456789ABCull;
  r.FileSize = 21474836480;  // 20 GiB: offsets and sizes beyond 32 bits
  r.Offset = 21474836480 - 128;
  r.Refers = sequence - 1;
  r.Path = std::move(path);
  for (size_t k = 0; k < count; ++k) {
    r.Before.push_back(static_cast<uint8_t>(k));
    r.After.push_back(static_cast<uint8_t>(0xFF - k));
  }
  return r;
}

void ExpectSame(const JournalRecord& a, const JournalRecord& b) {
  EXPECT_EQ(a.What, b.What);
  EXPECT_EQ(a.Sequence, b.Sequence);
  EXPECT_EQ(a.Seconds, b.Seconds);
  EXPECT_EQ(a.Nanoseconds, b.Nanoseconds);
  EXPECT_EQ(a.Device, b.Device);
  EXPECT_EQ(a.Inode, b.Inode);
  EXPECT_EQ(a.FileSize, b.FileSize);
  EXPECT_EQ(a.Offset, b.Offset);
  EXPECT_EQ(a.Refers, b.Refers);
  EXPECT_EQ(a.Path, b.Path);
  EXPECT_EQ(a.Before, b.Before);
  EXPECT_EQ(a.After, b.After);
  EXPECT_EQ(a.Length, b.Length);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.Label, b.Label);
  EXPECT_EQ(a.Pattern, b.Pattern);
  EXPECT_EQ(a.UndoFile, b.UndoFile);
  EXPECT_EQ(a.Frames, b.Frames);
}

TEST(JournalRecord, ReadsBackEveryFieldForAnyPathAndPageLength) {
  std::string bytes;
  std::vector<JournalRecord> written;
  const std::string longest(kMaxRecordPath, 'p');
  for (const auto& [count, path] : std::vector<std::pair<size_t, std::string>>{
           {1, "/f"}, {44, "/a/b c/\xC3\xA9\x01\n.bin"}, {128, longest}, {127, "/QJR1/a name holding the mark"}}) {
    written.push_back(Sample(written.size() + 1, count, path));
    const std::string one = EncodeRecord(test::LoadedZlib(), written.back());
    EXPECT_EQ(one.size(), kRecordHead + path.size() + 2 * count + kRecordTail);
    bytes += one;
  }
  const DecodedJournal journal = DecodeJournal(test::LoadedZlib(), bytes);
  EXPECT_EQ(journal.DamagedBytes, 0u);
  ASSERT_EQ(journal.Records.size(), written.size());
  for (size_t k = 0; k < written.size(); ++k) ExpectSame(journal.Records[k], written[k]);
}

// The format as bytes, as another program would read it: every number
// little-endian, the checksum zlib's CRC-32. A save of two bytes at offset 128,
// and the mark that says it was not written.
TEST(JournalRecord, TheFormatIsTheseBytes) {
  JournalRecord save;
  save.What = JournalRecord::Kind::kSave;
  save.Sequence = 0x0102030405060708;
  save.Seconds = 0x1112131415161718;
  save.Nanoseconds = 0x21222324;
  save.Device = 0x3132333435363738;
  save.Inode = 0x4142434445464748;
  save.FileSize = 0x5152535455565758;
  save.Offset = 0x80;
  save.Path = "/f";
  save.Before = {0xA0, 0xA1};
  save.After = {0xB0, 0xB1};
  JournalRecord mark = save;
  mark.What = JournalRecord::Kind::kNotWritten;
  mark.Sequence = 0;
  mark.Refers = save.Sequence;
  mark.Before.clear();
  mark.After.clear();

  const std::string saveBytes(
      "QJR1\x52\x00\x00\x00\x01\x02\x02\x00"
      "\x08\x07\x06\x05\x04\x03\x02\x01\x18\x17\x16\x15\x14\x13\x12\x11\x24\x23\x22\x21"
      "\x38\x37\x36\x35\x34\x33\x32\x31\x48\x47\x46\x45\x44\x43\x42\x41"
      "\x58\x57\x56\x55\x54\x53\x52\x51\x80\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00/f\xA0\xA1\xB0\xB1\x6B\x70\x40\xC1",
      82);
  const std::string markBytes(
      "QJR1\x4E\x00\x00\x00\x04\x00\x02\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x18\x17\x16\x15\x14\x13\x12\x11\x24\x23\x22\x21"
      "\x38\x37\x36\x35\x34\x33\x32\x31\x48\x47\x46\x45\x44\x43\x42\x41"
      "\x58\x57\x56\x55\x54\x53\x52\x51\x80\x00\x00\x00\x00\x00\x00\x00"
      "\x08\x07\x06\x05\x04\x03\x02\x01/f\x0C\xD6\x53\xDE",
      78);
  EXPECT_EQ(EncodeRecord(test::LoadedZlib(), save), saveBytes);
  EXPECT_EQ(EncodeRecord(test::LoadedZlib(), mark), markBytes);
  const DecodedJournal journal = DecodeJournal(test::LoadedZlib(), saveBytes + markBytes);
  EXPECT_EQ(journal.DamagedBytes, 0u);
  ASSERT_EQ(journal.Records.size(), 2u);
  ExpectSame(journal.Records[0], save);
  ExpectSame(journal.Records[1], mark);
}

TEST(JournalRecord, ATornLastRecordIsPassedOverWholeAtEveryLength) {
  const std::string first = EncodeRecord(test::LoadedZlib(), Sample(1));
  const std::string second = EncodeRecord(test::LoadedZlib(), Sample(2, 128));
  // A run killed while it wrote the second record leaves any part of it.
  for (size_t kept = 1; kept < second.size(); ++kept) {
    const DecodedJournal journal = DecodeJournal(test::LoadedZlib(), first + second.substr(0, kept));
    ASSERT_EQ(journal.Records.size(), 1u) << kept << " bytes of the second record";
    EXPECT_EQ(journal.Records[0].Sequence, 1u);
    EXPECT_EQ(journal.DamagedBytes, kept);
  }
}

// A record whose bytes changed anywhere after they were written is not a
// record; the next one is still found, and what was skipped is counted.
TEST(JournalRecord, ADamagedByteAnywhereLosesOnlyItsRecord) {
  const std::string first = EncodeRecord(test::LoadedZlib(), Sample(1));
  const std::string second = EncodeRecord(test::LoadedZlib(), Sample(2));
  const std::string third = EncodeRecord(test::LoadedZlib(), Sample(3));
  for (size_t at = 0; at < second.size(); ++at) {
    std::string damaged = second;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    const DecodedJournal journal = DecodeJournal(test::LoadedZlib(), first + damaged + third);
    ASSERT_EQ(journal.Records.size(), 2u) << "byte " << at;
    EXPECT_EQ(journal.Records[0].Sequence, 1u);
    EXPECT_EQ(journal.Records[1].Sequence, 3u) << "byte " << at;
    EXPECT_EQ(journal.DamagedBytes, second.size()) << "byte " << at;
  }
}

TEST(JournalRecord, GarbageAndALyingLengthHideNothingAfterThem) {
  const std::string good = EncodeRecord(test::LoadedZlib(), Sample(7));
  std::string lying = EncodeRecord(test::LoadedZlib(), Sample(6));
  lying[4] = static_cast<char>(0xFF);  // a length far past the end
  for (const std::string& before : {std::string("QJR1QJR1 garbage"), lying, std::string(3, '\0')}) {
    const DecodedJournal journal = DecodeJournal(test::LoadedZlib(), before + good);
    ASSERT_EQ(journal.Records.size(), 1u);
    EXPECT_EQ(journal.Records[0].Sequence, 7u);
    EXPECT_EQ(journal.DamagedBytes, before.size());
  }
  EXPECT_TRUE(DecodeJournal(test::LoadedZlib(), "").Records.empty());
}

// A range's record: its own fields read back, a page's record beside it still
// does, and a range torn or damaged anywhere is passed over as a page's is.
JournalRecord RangeSample(uint64_t sequence) {
  JournalRecord r = Sample(sequence, 0);
  r.What = JournalRecord::Kind::kRange;
  r.Length = int64_t{3} << 30;
  r.Flags = JournalRecord::kBackward;
  r.Label = "fill with DE AD";
  r.Pattern = {0xDE, 0xAD};
  r.UndoFile = "3f2a-disk.img.journal.1714557296-000000001-0.undo";
  r.Frames = std::string("QJF1\0\x01runs", 10);
  return r;
}

TEST(JournalRecord, ARangeReadsBackBesidePagesAndTornOrDamagedIsPassedOver) {
  const std::string page = EncodeRecord(test::LoadedZlib(), Sample(1));
  const JournalRecord range = RangeSample(2);
  const std::string encoded = EncodeRecord(test::LoadedZlib(), range);
  const DecodedJournal journal = DecodeJournal(test::LoadedZlib(), page + encoded + page);
  ASSERT_EQ(journal.Records.size(), 3u);
  EXPECT_EQ(journal.DamagedBytes, 0u);
  const JournalRecord& back = journal.Records[1];
  ExpectSame(back, range);
  EXPECT_EQ(RecordDamage(back), std::nullopt);
  for (size_t kept = 1; kept < encoded.size(); ++kept) {
    ASSERT_EQ(DecodeJournal(test::LoadedZlib(), page + encoded.substr(0, kept)).Records.size(), 1u)
        << kept << " bytes kept";
  }
  for (size_t at = 0; at < encoded.size(); ++at) {
    std::string damaged = encoded;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    const DecodedJournal read = DecodeJournal(test::LoadedZlib(), page + damaged + page);
    ASSERT_EQ(read.Records.size(), 2u) << "byte " << at;
    EXPECT_EQ(read.DamagedBytes, encoded.size()) << "byte " << at;
  }
}

// An intact range that no save could have written makes the journal damaged:
// past the largest offset, or an undo file that is not beside the journal.
TEST(JournalRecord, ARangeNoSaveCouldHaveWrittenIsDamage) {
  for (const auto& [name, change] : std::vector<std::pair<const char*, void (*)(JournalRecord&)>>{
           {"past the largest offset", [](JournalRecord& r) { r.Length = std::numeric_limits<int64_t>::max(); }},
           {"an undo file up the tree", [](JournalRecord& r) { r.UndoFile = "../../.bashrc"; }},
           {"an undo file by its path", [](JournalRecord& r) { r.UndoFile = "/home/user/keep.txt"; }},
           {"the folder itself", [](JournalRecord& r) { r.UndoFile = ".."; }}}) {
    SCOPED_TRACE(name);
    JournalRecord r = RangeSample(1);
    change(r);
    const DecodedJournal journal = DecodeJournal(test::LoadedZlib(), EncodeRecord(test::LoadedZlib(), r));
    ASSERT_EQ(journal.Records.size(), 1u) << "intact";
    EXPECT_NE(RecordDamage(journal.Records[0]), std::nullopt);
  }
}

}  // namespace
}  // namespace quor
