// SPDX-License-Identifier: MIT
// Damaged patches, and patches that do not fit the file, are refused with the
// reason, whatever the kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "patchfile/patch_kind.h"
#include "patchfile_support.h"

namespace quor {
namespace {

using patch_test::BpsMaker;
using patch_test::Bytes;
using patch_test::Crc32Of;
using patch_test::IpsMaker;
using patch_test::RandomBytes;
using patch_test::Reader;

// The fixed seed gives the same 64 bytes on each run, so the checksums hold still and the last
// valid offset is 0x3F.
const Bytes kFile = RandomBytes(64, 21);

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// The refusal is compared whole, so a change of wording in the readers has to be made here too.
struct Damage {
  const char* name;
  std::string patch;
  std::string refusal;
};

// Keeps the patch's raw bytes out of the test output.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

BpsMaker Bps() { return BpsMaker(kFile); }

// Any bytes after "BPS1", with the three checksums after them, the patch's right.
std::string Sealed(std::string patch) {
  // Zeros fill the places of the source and target checksums. The patch's own checksum covers them
  // too and is right, so it cannot be the reason for the refusal.
  patch += std::string(8, '\0');
  const uint32_t crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const uint8_t*>(patch.data()), patch.size()));
  for (int k = 0; k < 4; ++k) patch += static_cast<char>(crc >> (8 * k) & 0xFF);
  return patch;
}

// The patch's own CRC-32 is stored low byte first, so walking back from the end meets the highest
// byte first: 78 56 34 12 gives 0x12345678. The patch must have at least four bytes.
uint32_t LastFourBytes(const std::string& patch) {
  uint32_t value = 0;
  for (size_t k = patch.size(); k-- > patch.size() - 4;) value = value << 8 | static_cast<uint8_t>(patch[k]);
  return value;
}

std::string Flipped(std::string patch, size_t at) {
  patch[at] = static_cast<char>(patch[at] ^ 0x10);
  return patch;
}

std::vector<Damage> Cases() {
  // The cut lengths follow from the IPS layout. The record for 0x10 takes 5 + 3 + 2 + 5 = 15 bytes
  // with the magic, so 12 leaves two of its five data bytes; the run takes 13, so 11 ends inside
  // its count. Ranges follow from the 64-byte file: six bytes at 60 end at 65, or 0x41.
  std::vector<Damage> cases = {
      {"XxdNotALine", "hello\n", "line 1: not understood: \"hello\""},
      {"XxdNoColon", "00000010 4142\n", "line 1: not understood: \"00000010 4142\""},
      {"XxdHalfAByte", "00000000: 4142\n\n00000002: 414\n", "line 3: half a byte in \"414\""},
      {"XxdNotHex", "00000000: 41 zz\n", "line 1: not understood: \"zz\""},
      {"XxdOffsetTooLarge", "8000000000000000: 41\n", "line 1: the offset \"8000000000000000: 41\" is too large"},
      {"XxdBytesPast2To63", "7ffffffffffffffe: 4142\n", "line 1: the offset \"7ffffffffffffffe: 4142\" is too large"},
      {"XxdControlCodesQuoted", "\x1B[2J and a long text after them\n",
       "line 1: not understood: \"\\x1B[2J and a long text aft...\""},
      {"XxdPastTheEnd", "00000000: 41\r\n0000003f: 4142\r\n",
       "the patch writes 0x3F-0x40, past the end of the file (0x40 bytes)"},
      {"IpsNoEof", IpsMaker().Record(0, "AB").Patch, "the IPS patch has no EOF: it may be cut short"},
      {"IpsCutRecord", IpsMaker().Record(0x10, "ABCDE").Patch.substr(0, 12),
       "the IPS patch ends inside its record for 0x10"},
      {"IpsCutRun", IpsMaker().Run(0x20, 3, 1).Patch.substr(0, 11), "the IPS patch ends inside its record for 0x20"},
      {"IpsEmptyRun", IpsMaker().Run(0x10, 0, 'x').End(),
       "the IPS patch is damaged: its run at 0x10 repeats a byte 0 times"},
      {"IpsTruncation", IpsMaker().Record(0, "A").End(std::string("\x00\x00\x20", 3)),
       "the IPS patch would cut the file to 0x20 bytes, and nothing here shortens a file"},
      {"IpsBytesAfterEof", IpsMaker().End("xy"), "the IPS patch is damaged: 2 bytes after its EOF"},
      {"IpsPastTheEnd", IpsMaker().Record(60, "ABCDEF").End(),
       "the patch writes 0x3C-0x41, past the end of the file (0x40 bytes)"},
      {"BpsTooShort", "BPS1\x80\x80\x80", "the BPS patch is damaged: it is too short to be one"},
      {"BpsHeaderNumberTooLarge", Sealed("BPS1" + std::string(20, '\x00')),
       "the BPS patch is damaged: its header is cut short or holds a number too large"},
      {"BpsForAnotherLength", BpsMaker(RandomBytes(63, 1)).SourceRead(63).End(),
       "the BPS patch is for a file of 63 bytes, and this one has 64"},
      {"BpsGrows", BpsMaker(kFile, "", 65).End(),
       "the BPS patch makes a file of 65 bytes from one of 64, and nothing here grows or shrinks a file"},
      {"BpsForAnotherSource", Bps().SourceRead(64).End(0x12345678),
       "the BPS patch is for another file: its source's CRC-32 is 0x12345678, and this file's is " +
           Hex(Crc32Of(kFile))},
      {"BpsWrongTarget", Bps().TargetRead({1, 2, 3}).SourceRead(61).End(std::nullopt, 0xDEADBEEF),
       "the BPS patch does not make the file it promises: its target's CRC-32 is 0xDEADBEEF, and the result's is " +
           Hex(Crc32Of(Bps().TargetRead({1, 2, 3}).SourceRead(61).Target))},
      {"BpsActionsEndEarly", Bps().SourceRead(32).End(),
       "the BPS patch is damaged: its actions end before the file's end"},
      {"BpsActionPastTheEnd", Bps().SourceRead(60).TargetRead(Bytes(8, 1)).End(),
       "the BPS patch is damaged: its action at 0x3C runs past the end of the file"},
  };
  {
    BpsMaker p = Bps();
    p.SourceRead(54);
    // The action promises ten bytes, which would fill the file exactly (54 + 10 = 64), but only
    // two follow before the checksums. TargetRead would have written all of its bytes, so the
    // command is put down by hand.
    p.Command(1, 10);
    p.Patch += "AB";
    cases.push_back({"BpsTargetReadCutShort", p.End(), "the BPS patch is damaged: its action at 0x36 is cut short"});
  }
  for (const auto& [name, step, length] : {std::tuple{"BpsSourceCopyPastTheSource", 60, 10},
                                           std::tuple{"BpsSourceCopyBeforeTheSource", -1, 1}}) {
    // Copy positions start at 0, so a step of 60 with length 10 would end at 70, past the 64
    // source bytes, and a step of -1 starts before them. SourceCopy cannot build these, as its
    // Source.at would throw.
    BpsMaker p = Bps();
    p.SourceRead(4);
    p.Command(2, static_cast<uint64_t>(length));
    p.Relative(step);
    cases.push_back({name, p.End(), "the BPS patch is damaged: its action at 0x4 copies from outside the source"});
  }
  for (const auto& [name, step] : {std::pair{"BpsTargetCopyOfBytesNotMade", 4}, std::pair{"BpsTargetCopyBefore", -1}}) {
    // Four target bytes exist, at 0 to 3, so a step of 4 points at the first one not yet made. A
    // copy may read bytes it makes itself, but has to start below the output position.
    BpsMaker p = Bps();
    p.SourceRead(4);
    p.Command(3, 4);
    p.Relative(step);
    cases.push_back({name, p.End(), "the BPS patch is damaged: its action at 0x4 copies target bytes not yet made"});
  }
  {
    BpsMaker p = Bps();
    p.SourceRead(64);
    // The target is already complete. Read as a command, 0x80 would be a whole number, 0: one more
    // byte copied from the source.
    p.Patch += '\x80';
    cases.push_back({"BpsByteAfterTheLastAction", p.End(), "the BPS patch is damaged: 1 byte after its last action"});
  }
  const std::string good = Bps().SourceRead(10).TargetRead({9, 9}).SourceRead(52).End();
  // Byte 6 is the metadata length, after the magic and two one-byte sizes. The flip turns 0x80
  // into 0x90, a length of 16, yet the refusal expected is the checksum's, so that has to be
  // checked before the header is believed.
  const std::string flipped = Flipped(good, 6);
  cases.push_back({"BpsOwnChecksum", flipped,
                   "the BPS patch is damaged: its own CRC-32 is " + Hex(LastFourBytes(good)) +
                       ", and its bytes give " +
                       Hex(patch_test::Crc32Of(Bytes(flipped.begin(), flipped.end() - 4)))});
  return cases;
}

class DamagedPatch : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPatch, IsRefusedWithTheReason) {
  const Damage& d = GetParam();
  const PatchRecords read = ReadPatch(d.patch, static_cast<int64_t>(kFile.size()), Reader(kFile));
  EXPECT_FALSE(read.Records);
  EXPECT_EQ(read.Refusal, d.refusal);
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EachKind, DamagedPatch, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Damage>& c) { return std::string(c.param.name); });

// A file that cannot be read refuses a BPS patch with the system's words and
// the offset that failed: while its checksum is computed, or while the actions run.
TEST(DamagedPatch, AFileThatCannotBeReadRefusesABpsPatch) {
  const std::string patch = Bps().SourceRead(10).TargetRead({9, 9}).SourceRead(52).End();
  // The patch itself is good, so only the failed read can refuse it. Offset 0 fails the first read
  // of the file; 10 is where the TargetRead action begins, after ten bytes of SourceRead.
  for (const auto& [failing, refusal] : {std::pair{0, "the file could not be read at 0x0 (Input/output error)"},
                                         std::pair{10, "the file could not be read at 0xA (Input/output error)"}}) {
    // Only a read that starts exactly at the failing offset gives EIO; one that starts earlier and
    // runs across it succeeds. This lets the checksum pass when 10 is the failing offset.
    const ReadBytes read = [failing = failing](int64_t offset, std::span<uint8_t> into) {
      return offset == failing ? EIO : Reader(kFile)(offset, into);
    };
    const PatchRecords records = ReadPatch(patch, 64, read);
    EXPECT_FALSE(records.Records);
    EXPECT_EQ(records.Refusal, refusal);
  }
}

}  // namespace
}  // namespace quor
