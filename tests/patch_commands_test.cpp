// SPDX-License-Identifier: MIT
// --set, --expect, --apply and --dry-run as a script runs them: the command
// line parsed as main parses it, the command run on a file whose journals are
// the test's own; and --patch --format's patches applied back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_support.h"
#include "journal_support.h"
#include "support/loop_device.h"
#include "support/pty_process.h"
#include "patchfile_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using patch_test::BpsMaker;
using patch_test::Bytes;
using patch_test::IpsMaker;
using test::CountingBytes;
using test::Printed;
using test::Quor;

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class PatchCommands : public test::JournalledFile {
 protected:
  bool JournalKept() const { return ::access(Journal().c_str(), F_OK) == 0; }
  std::string Write(const std::string& name, const std::string& bytes) const { return dir.Write(name, bytes); }
};

TEST_F(PatchCommands, SetWritesEveryPlaceAsOneEntryThatRevertUndoesWhole) {
  const Printed set = Quor({"--set", "0x10=DE AD", "--set", "end-1=BEEF", "--set", "100=7f", "--expect",
                            "0x10=1011", path});
  EXPECT_EQ(set.ExitCode, 0) << set.Err;
  EXPECT_EQ(set.Err, "");
  EXPECT_EQ(set.Out, "Wrote " + path + " 0x10-0x12B (5 bytes given), journalled as #1.\n");
  std::string expected = original;
  expected.replace(0x10, 2, "\xDE\xAD");
  expected.replace(298, 2, "\xBE\xEF");
  expected[100] = 0x7F;
  EXPECT_EQ(test::ReadAll(path), expected);

  const Printed history = Quor({"--history", path});
  EXPECT_EQ(history.Out, "Saved changes to " + path + ", newest first:\n"
                         "#1  TIME  0x00000010 (16)  284 bytes to 0x0000012B: --set\n");
  const Printed revert = Quor({"--revert", path});
  EXPECT_EQ(revert.ExitCode, 0) << revert.Err;
  EXPECT_EQ(test::ReadAll(path), original);
}

TEST_F(PatchCommands, DryRunPrintsTheChangeAsPatchPrintsItAndWritesNothing) {
  const Printed dry = Quor({"--dry-run", "--set", "0x100=41 42 43", "--set", "2=02 ff", path});
  EXPECT_EQ(dry.ExitCode, 0) << dry.Err;
  // Byte 2 holds 02 already: only what changes is printed.
  EXPECT_EQ(dry.Out, "00000003: ff\n00000100: 4142 43\n");
  EXPECT_EQ(test::ReadAll(path), original);
  EXPECT_FALSE(JournalKept());
}

struct Refused {
  const char* name;
  std::vector<std::string> args;  // before the file; {patch} names the patch written for the case
  std::string patch;              // the patch file's bytes, when the case has one
  int exitCode;
  std::string err;                // {file} and {patch} as their paths
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

std::string Filled(std::string text, const std::string& file, const std::string& patch) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{file}", file}, {"{patch}", patch}}) {
    for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  }
  return text;
}

Bytes Counting() {
  const std::string bytes = CountingBytes(300);
  return {bytes.begin(), bytes.end()};
}

const std::string kNothing = ", so nothing was written.\n";

class PatchRefusals : public test::JournalledFile, public ::testing::WithParamInterface<Refused> {};

// Whatever refuses, the file keeps every byte and the journal gains no entry.
TEST_P(PatchRefusals, SayWhyAndChangeNothing) {
  const Refused& c = GetParam();
  const std::string patch = dir.Write("p.patch", c.patch);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Filled(arg, path, patch));
  args.push_back(path);
  const Printed p = Quor(args);
  EXPECT_EQ(p.ExitCode, c.exitCode);
  // The words the patch readers give are theirs; what leads up to them is the command's.
  EXPECT_TRUE(p.Err.starts_with(Filled(c.err, path, patch))) << p.Err;
  if (c.exitCode == 1) {
    EXPECT_TRUE(p.Err.ends_with(kNothing)) << p.Err;
  }
  EXPECT_EQ(p.Out, "");
  EXPECT_EQ(test::ReadAll(path), original);
  EXPECT_NE(::access(Journal().c_str(), F_OK), 0) << "a journal entry was made";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchRefusals,
    ::testing::Values(
        // One --expect not met among many: the first that fails is named, with what is there.
        Refused{"one_expect_of_many",
                {"--expect", "0=00", "--expect", "0x1F=1f", "--expect", "0x100=01 00", "--expect", "5=05",
                 "--set", "0x10=FF"},
                "", 1, "quor: at 0x100: expected 01 00, found 00 01" + kNothing},
        Refused{"set_past_the_end", {"--set", "0=00", "--set", "299=01 02"}, "", 1,
                "quor: --set 299: its 2 bytes run past the end of the file (0x12C bytes)" + kNothing},
        Refused{"set_at_the_end", {"--set", "300=01"}, "", 1,
                "quor: --set 300: 0x12C is past the end (0x12C)" + kNothing},
        Refused{"expect_past_the_end", {"--set", "0=01", "--expect", "end-0=2b 2c"}, "", 1,
                "quor: --expect end-0: its 2 bytes run past the end of the file (0x12C bytes)" + kNothing},
        Refused{"overlapping_sets", {"--set", "0x10=01 02 03", "--set", "0x12=04"}, "", 2,
                "quor: --sets overlap: the one at 0x10 and the one at 0x12" + kNothing},
        Refused{"offset_not_understood", {"--set", "0xZZ=00"}, "", 2,
                "quor: --set: the offset '0xZZ': not understood: 0xZZ\n"},
        Refused{"offset_from_no_cursor", {"--set", "+4=00"}, "", 2,
                "quor: --set: the offset '+4': there is no cursor to count +4 from\n"},
        Refused{"half_a_byte", {"--set", "0=ABC"}, "", 2,
                "quor: --set: the bytes 'ABC' are not pairs of hex digits, as 74 05\n"},
        Refused{"any_byte", {"--set", "0=41 ?" "?"}, "", 2,
                "quor: --set: the bytes '41 ?" "?' are not pairs of hex digits, as 74 05\n"},
        Refused{"no_bytes", {"--set", "0="}, "", 2,
                "quor: --set: the bytes '' are not pairs of hex digits, as 74 05\n"},
        Refused{"no_equals", {"--expect", "0x10", "--set", "0=00"}, "", 2,
                "quor: --expect: '0x10' is not OFFSET=HEX, as 0x1F400=74 05\n"},
        Refused{"expect_alone", {"--expect", "0=00"}, "", 2, "quor: --expect needs --set or --apply\n"},
        Refused{"undo_past_the_limit", {"--journal-limit=16", "--set", "0=00 01 02 03 04 05 06 07 FF"}, "", 1,
                "quor: {file}: it could not be undone ("},
        Refused{"dry_run_alone", {"--dry-run"}, "", 2, "quor: --dry-run needs --set or --apply\n"},
        Refused{"force_with_history", {"--force", "--history"}, "", 2,
                "quor: --force needs --set, --apply or --revert\n"},
        Refused{"format_alone", {"--format=ips"}, "", 2, "quor: --format needs --patch\n"},
        Refused{"format_unknown", {"--patch", "--format=zip"}, "", 2,
                "quor: --format takes xxd, ips or bps, not 'zip'\n"},
        Refused{"view_only_set", {"-r", "--set", "0=00"}, "", 2, "quor: -r cannot go with --set\n"},
        Refused{"patch_missing", {"--apply", "{patch}.gone"}, "", 1,
                "quor: cannot read the patch {patch}.gone: No such file or directory" + kNothing},
        Refused{"set_and_apply", {"--set", "0=00", "--apply", "{patch}"}, "", 2,
                "quor: --set and --apply cannot go together\n"},
        Refused{"ips_past_the_end", {"--apply", "{patch}"}, IpsMaker().Record(0x12A, "abc").End(), 1,
                "quor: {patch} (an IPS patch) cannot be applied: the patch writes 0x12A-0x12C, past the end of "
                "the file (0x12C bytes)" + kNothing},
        Refused{"ips_cut_short", {"--apply", "{patch}"}, IpsMaker().Record(0x10, "abc").Patch.substr(0, 9), 1,
                "quor: {patch} (an IPS patch) cannot be applied: the IPS patch ends inside its record for 0x10" + kNothing},
        Refused{"ips_expect_not_met", {"--expect", "0=01", "--apply", "{patch}"},
                IpsMaker().Record(0x10, "abc").End(), 1, "quor: at 0x0: expected 01, found 00" + kNothing},
        Refused{"bps_of_another_file", {"--apply", "{patch}"},
                BpsMaker(patch_test::RandomBytes(300, 7)).TargetRead(Bytes(300, 1)).End(), 1,
                "quor: {patch} (a BPS patch) cannot be applied: the BPS patch is for another file: its source's CRC-32 is 0x"},
        Refused{"bps_of_another_length", {"--apply", "{patch}"}, BpsMaker(Bytes(10, 0)).SourceRead(10).End(), 1,
                "quor: {patch} (a BPS patch) cannot be applied: "},
        Refused{"bps_damaged", {"--apply", "{patch}"}, [] {
                  std::string patch = BpsMaker(Counting()).SourceRead(300).End();
                  patch[6] ^= 1;
                  return patch;
                }(),
                1, "quor: {patch} (a BPS patch) cannot be applied: "},
        Refused{"xxd_line_not_understood", {"--apply", "{patch}"}, "00000010: 4142\nnonsense\n", 1,
                "quor: {patch} (xxd lines) cannot be applied: line 2: not understood: \"nonsense\"" + kNothing}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The net change in each form, applied by --apply to a copy of the file as it
// was, gives the file as it is: page saves and --sets far apart and next to
// one another, one over another.
TEST_F(PatchCommands, EachFormOfTheNetChangeAppliedToTheOriginalGivesTheFile) {
  for (const char* keys : {"4 1 4 2 PgDn y", "PgDn Right Right 4 3 PgUp y"}) {
    test::Session run(keys);
    run.Run(path);
  }
  ASSERT_EQ(Quor({"--set", "0x20=AA BB CC", "--set", "end-0=00", path}).ExitCode, 0);
  ASSERT_EQ(Quor({"--set", "0x21=11", "--set", "1=FF", path}).ExitCode, 0);
  const std::string patched = test::ReadAll(path);
  ASSERT_NE(patched, original);
  for (const char* form : {"xxd", "ips", "bps"}) {
    SCOPED_TRACE(form);
    const Printed made = Quor({"--patch", std::string("--format=") + form, path});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    const std::string patch = Write(std::string("net.") + form, made.Out);
    const std::string copy = Write("copy.bin", original);
    const Printed applied = Quor({"--apply", patch, copy});
    EXPECT_EQ(applied.ExitCode, 0) << applied.Err;
    EXPECT_EQ(test::ReadAll(copy), patched);
  }
}

// IPS addresses 16 MiB: a change beyond refuses the form, and prints nothing.
TEST_F(PatchCommands, IpsRefusesAChangePastSixteenMebibytes) {
  const std::string big = dir.Sparse("big.bin", (16 << 20) + 16);
  ASSERT_EQ(Quor({"--set", "0x10=01", "--set", "0x1000000=02", big}).ExitCode, 0);
  const Printed ips = Quor({"--patch", "--format=ips", big});
  EXPECT_EQ(ips.ExitCode, 1);
  EXPECT_EQ(ips.Out, "");
  EXPECT_EQ(ips.Err, "quor: no IPS patch of " + big + ": IPS cannot address past 16 MiB (a change at 0x1000000).\n");
  EXPECT_EQ(Quor({"--patch", "--format=bps", big}).ExitCode, 0);
}

// A binary patch is not written to a terminal, where its bytes would be taken
// for control sequences.
TEST_F(PatchCommands, ABinaryPatchIsNotWrittenToATerminal) {
  ASSERT_EQ(Quor({"--set", "0x10=01", path}).ExitCode, 0);
  test::PtyProcess quor({{QUOR_BINARY, "--patch", "--format=ips", path}, {{"XDG_STATE_HOME", state.Path()}}});
  ASSERT_TRUE(quor.WaitExit(20000));
  EXPECT_TRUE(WIFEXITED(quor.Status()) && WEXITSTATUS(quor.Status()) == 1) << quor.Status();
  EXPECT_NE(quor.Output().find("quor: an IPS patch is binary"), std::string::npos) << quor.Output();
  EXPECT_EQ(quor.Output().find("PATCH"), std::string::npos) << quor.Output();
}

// xxd's own dumps of the patched file, in its groupings, apply to the original.
TEST_F(PatchCommands, APatchMadeByXxdApplies) {
  std::string patched = original;
  patched.replace(7, 5, "HELLO");
  patched[299] = 0;
  const std::string target = Write("target.bin", patched);
  for (const char* options : {"", "-g1", "-c 24 -g 4", "-s 0x100 -l 40"}) {
    SCOPED_TRACE(options);
    const std::string dump = dir.PathOf("dump.txt");
    const std::string command = std::string("xxd ") + options + " " + target + " > " + dump;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string copy = Write("copy.bin", original);
    const Printed applied = Quor({"--apply", dump, copy});
    EXPECT_EQ(applied.ExitCode, 0) << applied.Err;
    // A dump of part of the file gives that part.
    std::string expected = original;
    if (std::string(options).starts_with("-s")) {
      expected.replace(0x100, 40, patched.substr(0x100, 40));
    } else {
      expected = patched;
    }
    EXPECT_EQ(test::ReadAll(copy), expected);
  }
}

// Patches made from the published formats, by the tests' own generator: IPS
// with a run (RLE) record, BPS with each of its four actions.
TEST_F(PatchCommands, IpsAndBpsMadeFromTheirFormatsApply) {
  const std::string ips = Write("p.ips", IpsMaker().Record(0x10, "abc").Run(0x40, 20, 0xEE).Record(299, "Z").End());
  ASSERT_EQ(Quor({"--apply", ips, path}).ExitCode, 0);
  std::string expected = original;
  expected.replace(0x10, 3, "abc");
  expected.replace(0x40, 20, std::string(20, '\xEE'));
  expected[299] = 'Z';
  EXPECT_EQ(test::ReadAll(path), expected);

  const std::string before = test::ReadAll(path);
  BpsMaker bps(Bytes(before.begin(), before.end()));
  bps.SourceRead(16).TargetRead({1, 2, 3, 4}).SourceCopy(100, 50).TargetCopy(0, 30).SourceRead(100);
  bps.TargetRead(Bytes(before.size() - bps.Target.size(), 0x5A));
  const std::string patch = Write("p.bps", bps.End());
  const Printed applied = Quor({"--apply", patch, path});
  EXPECT_EQ(applied.ExitCode, 0) << applied.Err;
  EXPECT_EQ(test::ReadAll(path), AsText(bps.Target));
  // Two entries, each undone whole.
  EXPECT_EQ(Quor({"--revert=2", path}).ExitCode, 0);
  EXPECT_EQ(test::ReadAll(path), original);
}

// The real quor killed by SIGKILL part way through a large --apply (in its
// second piece): --revert then puts back every byte.
TEST_F(PatchCommands, AnApplyKilledPartWayIsUndoneWholeByRevert) {
  constexpr size_t kSize = size_t{40} << 20;
  const Bytes before = patch_test::RandomBytes(kSize, 3);
  const std::string big = Write("big.bin", AsText(before));
  BpsMaker bps(before);
  bps.TargetRead({0xAA}).TargetCopy(0, kSize - 1);
  const std::string patch = Write("fill.bps", bps.End());
  // 256 KiB a write: the 70th write is in the second 16 MiB piece.
  const std::string faults = "pwrite,path=" + big + ",skip=70,signal=9";
  std::string output;
  const int killed = test::RunProgram({"env", "LD_PRELOAD=" QUOR_FAULT_LIBRARY, "QUOR_FAULTS=" + faults,
                                       "ASAN_OPTIONS=verify_asan_link_order=0", QUOR_BINARY, "--apply", patch, big},
                                      output);
  EXPECT_NE(killed, 0) << output;
  const std::string cut = test::ReadAll(big);
  ASSERT_NE(cut, AsText(before)) << "nothing was written before the kill";
  ASSERT_NE(cut, AsText(bps.Target)) << "the write ended before the kill";
  const Printed revert = Quor({"--revert", big});
  EXPECT_EQ(revert.ExitCode, 0) << revert.Err;
  EXPECT_TRUE(test::ReadAll(big) == AsText(before)) << "the file is not as it was";
}

// Bytes set at both ends of a large file: the write reads the stretches near
// them, never what lies between (a read there fails under the fault library).
TEST_F(PatchCommands, SetsFarApartReadNothingBetweenThem) {
  constexpr int64_t kSize = int64_t{64} << 20;
  const std::string big = dir.Sparse("big.img", kSize);
  const std::string faults = "pread,path=" + big + ",from=" + std::to_string(int64_t{1} << 20) +
                             ",below=" + std::to_string(kSize - (int64_t{1} << 20)) + ",error=EIO,times=-1";
  std::string output;
  const int status = test::RunProgram({"env", "LD_PRELOAD=" QUOR_FAULT_LIBRARY, "QUOR_FAULTS=" + faults,
                                       "ASAN_OPTIONS=verify_asan_link_order=0",
                                       QUOR_BINARY, "--set", "0=AA", "--set", "end=BB", big},
                                      output);
  EXPECT_EQ(status, 0) << output;
  const std::string after = test::ReadAll(big);
  EXPECT_EQ(after.front(), '\xAA');
  EXPECT_EQ(after.back(), '\xBB');
}

}  // namespace
}  // namespace quor
