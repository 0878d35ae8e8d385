// SPDX-License-Identifier: MIT
// Patch files in and out: what a patch made from the published formats (or by
// xxd itself) writes into a file, and what the writers make reads back as the
// change, whatever the kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "patchfile/bps_patch.h"
#include "patchfile/ips_patch.h"
#include "patchfile/patch_kind.h"
#include "patchfile/xxd_lines.h"
#include "patchfile_support.h"
#include "support/loaded_zlib.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using patch_test::Applied;
using patch_test::BpsMaker;
using patch_test::Bytes;
using patch_test::Crc32Of;
using patch_test::IpsMaker;
using patch_test::RandomBytes;
using patch_test::Reader;

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The runs that turn source into target: each byte that differs, with the
// unchanged bytes between two changes fewer than `gap` apart inside the run.
std::vector<ChangeRun> RunsBetween(const Bytes& source, const Bytes& target, size_t gap = 3) {
  std::vector<ChangeRun> runs;
  for (size_t k = 0; k < source.size(); ++k) {
    if (source[k] == target[k]) continue;
    if (runs.empty() || static_cast<size_t>(runs.back().Offset) + runs.back().Old.size() + gap <= k) {
      runs.push_back({static_cast<int64_t>(k), {}, {}});
    }
    for (size_t at = static_cast<size_t>(runs.back().Offset) + runs.back().Old.size(); at <= k; ++at) {
      runs.back().Old.push_back(source[at]);
      runs.back().New.push_back(target[at]);
    }
  }
  return runs;
}

// A target of scattered changes, a long one and a fill.
Bytes ChangedCopy(const Bytes& source, uint64_t seed) {
  Bytes target = source;
  const Bytes noise = RandomBytes(target.size(), seed);
  for (size_t k = 0; k < target.size(); k += 1 + noise[k] % 61) target[k] = noise[(k * 7) % noise.size()];
  target.front() ^= 1;
  target.back() ^= 1;
  std::fill_n(target.begin() + static_cast<std::ptrdiff_t>(target.size() / 2), target.size() / 8, 0xAA);
  return target;
}

PatchBytes Written(PatchKind kind, const std::vector<ChangeRun>& runs, const Bytes& source, const Bytes& target) {
  switch (kind) {
    case PatchKind::kXxd: return WriteXxdLines(runs);
    case PatchKind::kIps: return WriteIps(runs, Reader(target));
    case PatchKind::kBps: return WriteBps(runs, static_cast<int64_t>(source.size()), Crc32Of(source), Crc32Of(target));
  }
  return {};
}

// Each writer's patch, read back for the source, makes the target: with and
// without unchanged bytes inside the runs, at the first and the last byte.
TEST(PatchRoundTrip, EachKindWritesWhatReadsBackAsTheChange) {
  const Bytes source = RandomBytes(40000, 1);
  const Bytes target = ChangedCopy(source, 2);
  for (const PatchKind kind : {PatchKind::kXxd, PatchKind::kIps, PatchKind::kBps}) {
    for (const size_t gap : {1, 9}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", gap " << gap);
      const PatchBytes patch = Written(kind, RunsBetween(source, target, gap), source, target);
      ASSERT_TRUE(patch.Bytes) << patch.Refusal;
      EXPECT_EQ(KindOf(*patch.Bytes), kind);
      const PatchRecords read = ReadPatch(*patch.Bytes, static_cast<int64_t>(source.size()), Reader(source));
      ASSERT_TRUE(read.Records) << read.Refusal;
      EXPECT_EQ(Applied(source, *read.Records), target);
    }
  }
}

// As `quor --patch` has always printed them: only bytes that changed, a new
// line where they are not next to one another, 16 at most on a line.
TEST(XxdLines, TheWriterPrintsTheJournalsLines) {
  Bytes twenty(20), counting(20);
  for (uint8_t k = 0; k < 20; ++k) counting[k] = k;
  const std::vector<ChangeRun> runs = {
      {0x100, {1, 2, 3, 4}, {1, 0x41, 0x42, 4}},
      {0x200, twenty, counting},
      {0x300, {0, 0, 0}, {1, 0, 2}},
      {0x303, {0}, {0xEE}},
      {0x123456789, {0}, {0xFF}},
  };
  const PatchBytes lines = WriteXxdLines(runs);
  ASSERT_TRUE(lines.Bytes) << lines.Refusal;
  EXPECT_EQ(*lines.Bytes,
            "00000101: 4142\n"
            "00000201: 0102 0304 0506 0708 090a 0b0c 0d0e 0f10\n"
            "00000211: 1112 13\n"
            "00000300: 01\n"
            "00000302: 02ee\n"
            "123456789: ff\n");
  EXPECT_EQ(*WriteXxdLines({}).Bytes, "");
}

TEST(XxdLines, TheRealXxdAppliesTheWritersLines) {
  test::TempDir dir;
  const Bytes source = RandomBytes(5000, 3);
  const Bytes target = ChangedCopy(source, 4);
  const std::string patch = dir.Write("patch.txt", *WriteXxdLines(RunsBetween(source, target)).Bytes);
  const std::string copy = dir.Write("copy.bin", Text(source));
  const std::string command = "xxd -r " + patch + " " + copy;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(test::ReadAll(copy), Text(target));
}

// A dump that xxd prints, with its text column, in its several layouts, applies
// as xxd -r applies it: its bytes land at the offsets its lines show.
TEST(XxdLines, ADumpMadeByXxdApplies) {
  test::TempDir dir;
  const Bytes source = RandomBytes(3000, 5);
  Bytes target = ChangedCopy(source, 6);
  const std::string text = "  text with two  blanks, \\ and \"quotes\"";  // in the text column
  std::copy(text.begin(), text.end(), target.begin() + 100);
  const std::string dumped = dir.Write("target.bin", Text(target));
  struct Layout {
    const char* options;
    size_t from, count, at;  // the bytes of the target dumped, and where they land
  };
  for (const Layout& layout : {Layout{"", 0, 3000, 0}, Layout{"-g1 -u", 0, 3000, 0}, Layout{"-c 8", 0, 3000, 0},
                               Layout{"-c 256 -g 0", 0, 3000, 0}, Layout{"-s 0x100 -l 0x123", 0x100, 0x123, 0x100},
                               Layout{"-o 0x40 -l 0x81", 0, 0x81, 0x40}}) {
    SCOPED_TRACE(layout.options);
    const std::string patch = dir.PathOf("dump.txt");
    const std::string command = std::string("xxd ") + layout.options + " " + dumped + " > " + patch;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const PatchRecords read = ReadPatch(test::ReadAll(patch), static_cast<int64_t>(source.size()), Reader(source));
    ASSERT_TRUE(read.Records) << read.Refusal;
    Bytes expected = source;
    std::copy_n(target.begin() + static_cast<std::ptrdiff_t>(layout.from), layout.count,
                expected.begin() + static_cast<std::ptrdiff_t>(layout.at));
    EXPECT_EQ(Applied(source, *read.Records), expected);
  }
}

// A little-endian dump (xxd -e) and one with lines of zeros left out (xxd -a)
// do not say the file's bytes as xxd -r reads them: both are refused.
TEST(XxdLines, DumpsThatXxdCannotTakeBackAreRefused) {
  test::TempDir dir;
  Bytes bytes = BytesOf("Hello, patch lines! ");
  bytes.resize(100, 0);
  bytes.push_back('Z');
  const std::string file = dir.Write("f.bin", Text(bytes));
  for (const auto& [options, refusal] : std::vector<std::pair<std::string, std::string>>{
           {"-e", "line 1: its text column reads as the bytes turned round in each group, as xxd -e prints them, "
                  "which cannot be applied: dump without -e"},
           {"-a", "line 4: \"*\" stands for lines of zeros that xxd -a left out, which cannot be applied: "
                  "dump without -a"}}) {
    const std::string command = "xxd " + options + " " + file + " > " + dir.PathOf("dump.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const PatchRecords read = ReadXxdLines(test::ReadAll(dir.PathOf("dump.txt")));
    EXPECT_FALSE(read.Records);
    EXPECT_EQ(read.Refusal, refusal);
  }
}

// Records as the IPS format describes them apply in their order: runs, a
// later record over an earlier one, offsets out of order, the last offset.
TEST(Ips, APatchMadeFromTheFormatApplies) {
  const std::string patch = IpsMaker()
                                .Record(0x10, "ABCD")
                                .Run(0x100, 300, 0x5A)
                                .Record(0x12, "xy")
                                .Record(0x0, "0")
                                .Run(0xFFFFFF, 2, 0x77)
                                .End();
  const PatchRecords read = ReadPatch(patch, 0x1000001, {});
  ASSERT_TRUE(read.Records) << read.Refusal;
  const std::vector<PatchRecord> expected = {{0x10, BytesOf("ABCD")},
                                             {0x100, Bytes(300, 0x5A)},
                                             {0x12, BytesOf("xy")},
                                             {0x0, BytesOf("0")},
                                             {0xFFFFFF, Bytes(2, 0x77)}};
  EXPECT_EQ(*read.Records, expected);
}

// Records of at most 65535 bytes; a long run of one byte goes as runs.
TEST(Ips, TheWriterSplitsLongChangesAndWritesRuns) {
  const Bytes source(300000, 0);
  Bytes target = source;
  const Bytes noise = RandomBytes(70000, 7);
  std::copy(noise.begin(), noise.end(), target.begin() + 10);
  std::fill(target.begin() + 100000, target.begin() + 200000, 0xAA);
  const PatchBytes patch = WriteIps(RunsBetween(source, target, 1), {});
  ASSERT_TRUE(patch.Bytes) << patch.Refusal;
  const PatchRecords read = ReadIps(*patch.Bytes);
  ASSERT_TRUE(read.Records) << read.Refusal;
  for (const PatchRecord& record : *read.Records) EXPECT_LE(record.Bytes.size(), 65535u) << record.Offset;
  EXPECT_EQ(Applied(source, *read.Records), target);
  EXPECT_LT(patch.Bytes->size(), 80000u) << "the fill of 100000 bytes goes as runs";
  // The fill alone is two runs, of 65535 and 34465 bytes.
  const PatchBytes fill = WriteIps({{0x10, Bytes(100000, 0), Bytes(100000, 0xAA)}}, {});
  EXPECT_EQ(fill.Bytes, std::string("PATCH\x00\x00\x10\x00\x00\xFF\xFF\xAA\x01\x00\x0F\x00\x00\x86\xA1\xAA" "EOF", 24));
  EXPECT_EQ(WriteIps({{5, {1, 2}, {1, 2}}}, {}).Bytes, "PATCHEOF");
}

// No record may begin at 0x454F46, which reads as "EOF": such a change is
// written from the byte before it, which the runs hold or the file gives.
TEST(Ips, NoRecordBeginsWhereItWouldReadAsEof) {
  constexpr int64_t kEof = 0x454F46;
  const Bytes source = RandomBytes(kEof + 0x20000, 8);
  const auto changed = [&source](int64_t from, const Bytes& bytes) {
    Bytes target = source;
    std::copy(bytes.begin(), bytes.end(), target.begin() + from);
    return target;
  };
  Bytes runBehindText = RandomBytes(0x46, 9);
  runBehindText.resize(0x46 + 40, 0xAA);
  const std::vector<std::pair<const char*, Bytes>> targets = {
      {"a change that begins there", changed(kEof, BytesOf("xyz"))},
      {"a run that begins there, after other changes", changed(kEof - 0x46, runBehindText)},
      {"a long change split there", changed(kEof - 65535, RandomBytes(70000, 10))},
  };
  for (const auto& [name, target] : targets) {
    SCOPED_TRACE(name);
    for (const size_t gap : {1, 4}) {  // unchanged bytes between changes left out of the runs, or kept
      const PatchBytes patch = WriteIps(RunsBetween(source, target, gap), Reader(target));
      ASSERT_TRUE(patch.Bytes) << patch.Refusal;
      const PatchRecords read = ReadIps(*patch.Bytes);
      ASSERT_TRUE(read.Records) << read.Refusal;
      for (const PatchRecord& record : *read.Records) EXPECT_NE(record.Offset, kEof);
      EXPECT_TRUE(Applied(source, *read.Records) == target);
    }
  }
  const auto flipped = static_cast<uint8_t>(~source[kEof]);
  const PatchBytes held = WriteIps({{kEof - 1, {source[kEof - 1], source[kEof]}, {source[kEof - 1], flipped}}}, {});
  ASSERT_TRUE(held.Bytes) << held.Refusal;
  const std::vector<PatchRecord> fromTheRun = {{kEof - 1, {source[kEof - 1], flipped}}};
  EXPECT_EQ(ReadIps(*held.Bytes).Records, fromTheRun);
  const std::vector<ChangeRun> alone = {{kEof, {source[kEof]}, {flipped}}};
  EXPECT_EQ(WriteIps(alone, {}).Refusal,
            "IPS cannot begin a record at 0x454F46, which reads as its EOF, and the byte before it is not known");
  EXPECT_EQ(WriteIps(alone, [](int64_t, std::span<uint8_t>) { return EIO; }).Refusal,
            "IPS cannot begin a record at 0x454F46, which reads as its EOF, and the file could not be read at "
            "0x454F45 (Input/output error) for the byte before it");
}

TEST(Ips, TheWriterRefusesChangesPast16MiB) {
  EXPECT_TRUE(WriteIps({{0xFFFFFF, {0}, {1}}}, {}).Bytes);
  for (const ChangeRun& run : {ChangeRun{0x1000000, {0}, {1}}, ChangeRun{0xFFFFFE, {0, 0, 0}, {1, 1, 1}},
                               ChangeRun{int64_t{5} << 32, {0}, {1}}}) {
    const PatchBytes patch = WriteIps({ChangeRun{0x10, {0}, {1}}, run}, {});
    EXPECT_FALSE(patch.Bytes);
    EXPECT_EQ(patch.Refusal, "IPS cannot address past 16 MiB (a change at " +
                                 std::string(run.Offset > 0x1000000 ? "0x500000000" : "0x1000000") + ")");
  }
}

// Patches made action by action as byuu's description has it; the records are
// only the bytes that change, and they make the target the patch builds.
TEST(Bps, APatchMadeFromTheFormatApplies) {
  const Bytes source = RandomBytes(3000, 11);
  std::vector<BpsMaker> patches;
  patches.emplace_back(source, "<metadata>note</metadata>");
  patches.back().SourceRead(100).TargetRead(RandomBytes(50, 12)).SourceCopy(2000, 300).SourceCopy(-1000, 50)
      .TargetRead({7}).TargetCopy(500, 99).TargetCopy(-200, 400).SourceRead(1000).TargetCopy(1, 1000);
  patches.emplace_back(source);
  patches.back().SourceRead(3000);
  patches.emplace_back(source);
  patches.back().TargetRead(Bytes(source.begin(), source.begin() + 10)).TargetCopy(0, 2990);
  // Random actions, each inside the source and the target.
  Bytes noise = RandomBytes(4000, 13);
  for (int round = 0; round < 20; ++round) {
    BpsMaker& p = patches.emplace_back(source);
    int64_t sourceAt = 0, targetAt = 0;
    for (size_t k = 0; p.Target.size() < source.size(); ++k) {
      const uint8_t pick = noise[(round * 97 + k) % noise.size()];
      const size_t left = source.size() - p.Target.size();
      const size_t length = std::min<size_t>(left, 1 + noise[(round * 31 + k * 3) % noise.size()] * 3);
      const auto anywhere = [&](int64_t at, size_t limit) {
        return static_cast<int64_t>(noise[(round + k * 5) % noise.size()] * 13 % limit) - at;
      };
      if (pick % 4 == 0) {
        p.SourceRead(length);
      } else if (pick % 4 == 1) {
        p.TargetRead(RandomBytes(length, pick));
      } else if (pick % 4 == 2) {
        const int64_t step = anywhere(sourceAt, source.size() - length + 1);
        p.SourceCopy(step, length);
        sourceAt += step + static_cast<int64_t>(length);
      } else if (!p.Target.empty()) {
        const int64_t step = anywhere(targetAt, p.Target.size());
        p.TargetCopy(step, length);
        targetAt += step + static_cast<int64_t>(length);
      }
    }
  }
  for (size_t k = 0; k < patches.size(); ++k) {
    SCOPED_TRACE(k);
    const PatchRecords read = ReadPatch(patches[k].End(), static_cast<int64_t>(source.size()), Reader(source));
    ASSERT_TRUE(read.Records) << read.Refusal;
    EXPECT_TRUE(Applied(source, *read.Records) == patches[k].Target);
    for (const PatchRecord& record : *read.Records) {
      for (size_t i = 0; i < record.Bytes.size(); ++i) ASSERT_NE(record.Bytes[i], source[record.Offset + i]);
    }
  }
}

// A copy from a few bytes back repeats them, across the reader's pieces, at
// once: one byte back is a run of one byte.
TEST(Bps, ACopyFromAFewBytesBackRepeatsThem) {
  const Bytes source = RandomBytes(700000, 16);
  for (const size_t period : {size_t{1}, size_t{3}, size_t{4096}}) {
    SCOPED_TRACE(period);
    BpsMaker p(source);
    p.SourceRead(5).TargetRead(RandomBytes(period, 17)).TargetCopy(5, 600000);
    p.SourceRead(source.size() - 600005 - period);
    const PatchRecords read = ApplyBps(p.End(), static_cast<int64_t>(source.size()), Reader(source));
    ASSERT_TRUE(read.Records) << read.Refusal;
    EXPECT_TRUE(Applied(source, *read.Records) == p.Target);
  }
}

// A fill becomes one byte copied from itself: the patch stays small.
TEST(Bps, TheWriterCopiesARunFromItself) {
  const Bytes source = RandomBytes(200000, 14);
  Bytes target = source;
  std::fill(target.begin() + 1000, target.begin() + 150000, 0);
  const PatchBytes patch = WriteBps(RunsBetween(source, target), 200000, Crc32Of(source), Crc32Of(target));
  ASSERT_TRUE(patch.Bytes) << patch.Refusal;
  EXPECT_LT(patch.Bytes->size(), 1000u);
  const PatchRecords read = ApplyBps(*patch.Bytes, 200000, Reader(source));
  ASSERT_TRUE(read.Records) << read.Refusal;
  EXPECT_TRUE(Applied(source, *read.Records) == target);
}

// Either file's CRC-32 from the other's and the runs alone, wherever the
// changes lie; and the writer takes only checksums that fit its runs.
TEST(Bps, TheChecksumAcrossTheChangesIsTheOtherFiles) {
  const Bytes source = RandomBytes(50000, 15);
  const Bytes target = ChangedCopy(source, 16);
  for (const size_t gap : {1, 40}) {
    const std::vector<ChangeRun> runs = RunsBetween(source, target, gap);
    EXPECT_EQ(Crc32AcrossChanges(test::LoadedZlib(), Crc32Of(source), runs, 50000), Crc32Of(target));
    EXPECT_EQ(Crc32AcrossChanges(test::LoadedZlib(), Crc32Of(target), runs, 50000), Crc32Of(source));
  }
  const std::vector<ChangeRun> runs = RunsBetween(source, target);
  const PatchBytes wrong = WriteBps(runs, 50000, Crc32Of(source), Crc32Of(source));
  EXPECT_FALSE(wrong.Bytes);
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "the CRC-32s given do not fit the changes: 0x%X before them gives 0x%X after, not 0x%X",
                Crc32Of(source), Crc32Of(target), Crc32Of(source));
  EXPECT_EQ(wrong.Refusal, expected);
  EXPECT_EQ(WriteBps({{49999, {0, 0}, {1, 1}}}, 50000, 0, 0).Refusal,
            "a change at 0xC34F lies past the end of the file (0xC350)");
}

// The writers take runs in order, apart, with as many new bytes as old.
TEST(PatchWriters, RefuseRunsThatCannotBeAChange) {
  const std::vector<std::pair<std::vector<ChangeRun>, std::string>> cases = {
      {{{0x10, {1, 2}, {3}}}, "the change at 0x10 has old and new bytes of different lengths"},
      {{{0x10, {1, 2}, {3, 4}}, {0x11, {5}, {6}}}, "the changes overlap or are out of order at 0x11"},
      {{{0x10, {1}, {3}}, {0x8, {5}, {6}}}, "the changes overlap or are out of order at 0x8"},
      {{{-1, {1}, {3}}}, "a change lies before the start of the file"},
  };
  for (const auto& [runs, refusal] : cases) {
    EXPECT_EQ(WriteXxdLines(runs).Refusal, refusal);
    EXPECT_EQ(WriteIps(runs, {}).Refusal, refusal);
    EXPECT_EQ(WriteBps(runs, 100, 0, 0).Refusal, refusal);
  }
}

TEST(PatchKinds, AreToldByTheFirstBytes) {
  EXPECT_EQ(KindOf("PATCH\0\0\0"), PatchKind::kIps);
  EXPECT_EQ(KindOf("BPS1"), PatchKind::kBps);
  EXPECT_EQ(KindOf("00000000: 4142"), PatchKind::kXxd);
  EXPECT_EQ(KindOf("PATC"), PatchKind::kXxd);
  EXPECT_EQ(KindOf(""), PatchKind::kXxd);
}

}  // namespace
}  // namespace quor
