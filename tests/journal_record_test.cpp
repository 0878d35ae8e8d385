// SPDX-License-Identifier: MIT
// The journal's records: what is written reads back whole, and a torn or
// damaged record is never taken for one, nor does it hide the records after it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "journal/journal_record.h"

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
  r.Undoes = sequence - 1;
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
  EXPECT_EQ(a.Undoes, b.Undoes);
  EXPECT_EQ(a.Path, b.Path);
  EXPECT_EQ(a.Before, b.Before);
  EXPECT_EQ(a.After, b.After);
}

TEST(JournalRecord, ReadsBackEveryFieldForAnyPathAndPageLength) {
  std::string bytes;
  std::vector<JournalRecord> written;
  const std::string longest(kMaxRecordPath, 'p');
  for (const auto& [count, path] : std::vector<std::pair<size_t, std::string>>{
           {1, "/f"}, {44, "/a/b c/\xC3\xA9\x01\n.bin"}, {128, longest}, {127, "/QJR1/a name holding the mark"}}) {
    written.push_back(Sample(written.size() + 1, count, path));
    const std::string one = EncodeRecord(written.back());
    EXPECT_EQ(one.size(), kRecordHead + path.size() + 2 * count + kRecordTail);
    bytes += one;
  }
  const DecodedJournal journal = DecodeJournal(bytes);
  EXPECT_EQ(journal.DamagedBytes, 0u);
  ASSERT_EQ(journal.Records.size(), written.size());
  for (size_t k = 0; k < written.size(); ++k) ExpectSame(journal.Records[k], written[k]);
}

TEST(JournalRecord, ATornLastRecordIsPassedOverWholeAtEveryLength) {
  const std::string first = EncodeRecord(Sample(1));
  const std::string second = EncodeRecord(Sample(2, 128));
  // A run killed while it wrote the second record leaves any part of it.
  for (size_t kept = 1; kept < second.size(); ++kept) {
    const DecodedJournal journal = DecodeJournal(first + second.substr(0, kept));
    ASSERT_EQ(journal.Records.size(), 1u) << kept << " bytes of the second record";
    EXPECT_EQ(journal.Records[0].Sequence, 1u);
    EXPECT_EQ(journal.DamagedBytes, kept);
  }
}

// A record whose bytes changed anywhere after they were written is not a
// record; the next one is still found, and what was skipped is counted.
TEST(JournalRecord, ADamagedByteAnywhereLosesOnlyItsRecord) {
  const std::string first = EncodeRecord(Sample(1));
  const std::string second = EncodeRecord(Sample(2));
  const std::string third = EncodeRecord(Sample(3));
  for (size_t at = 0; at < second.size(); ++at) {
    std::string damaged = second;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    const DecodedJournal journal = DecodeJournal(first + damaged + third);
    ASSERT_EQ(journal.Records.size(), 2u) << "byte " << at;
    EXPECT_EQ(journal.Records[0].Sequence, 1u);
    EXPECT_EQ(journal.Records[1].Sequence, 3u) << "byte " << at;
    EXPECT_EQ(journal.DamagedBytes, second.size()) << "byte " << at;
  }
}

TEST(JournalRecord, GarbageAndALyingLengthHideNothingAfterThem) {
  const std::string good = EncodeRecord(Sample(7));
  std::string lying = EncodeRecord(Sample(6));
  lying[4] = static_cast<char>(0xFF);  // a length far past the end
  for (const std::string& before : {std::string("QJR1QJR1 garbage"), lying, std::string(3, '\0')}) {
    const DecodedJournal journal = DecodeJournal(before + good);
    ASSERT_EQ(journal.Records.size(), 1u);
    EXPECT_EQ(journal.Records[0].Sequence, 7u);
    EXPECT_EQ(journal.DamagedBytes, before.size());
  }
  EXPECT_TRUE(DecodeJournal("").Records.empty());
}

}  // namespace
}  // namespace quor
