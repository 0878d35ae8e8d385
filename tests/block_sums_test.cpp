// SPDX-License-Identifier: MIT
// The block's sums through the real program, against what Python's zlib and
// hashlib give for the same bytes: Ctrl-K S's window over random blocks (one
// across a hole of a sparse file, one with a byte typed and not saved), and
// Ctrl-V's "u32 crc32" and the like written in either byte order.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "checksum/sum_accumulator.h"
#include "core/text.h"
#include "support/fault_injection.h"
#include "support/pty_process.h"
#include "support/key_script.h"
#include "blocks_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::GoTo;
using test::KeysIn;
using test::Line23;
using test::ReadAll;
using test::Session;
using test::Spelled;
using test::TempDir;

// Each sum of the bytes in `path`, by its name, as Python computes it (the
// digests and byte sums in lowercase hex, as the window shows them); empty
// when there is no python3 to ask.
std::map<std::string, std::string> PythonSums(const TempDir& dir, const std::string& path) {
  const std::string script = dir.Write("sums.py", R"(import hashlib, sys, zlib
data = open(sys.argv[1], 'rb').read()
table = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
    table.append(c)
c = 0xFFFFFFFF
for b in data:
    c = table[(c ^ b) & 0xFF] ^ (c >> 8)
total = sum(data)
print('crc32', '%08x' % zlib.crc32(data))
print('crc32c', '%08x' % (c ^ 0xFFFFFFFF))
print('adler32', '%08x' % zlib.adler32(data))
for name in ('md5', 'sha1', 'sha256'):
    print(name, hashlib.new(name, data).hexdigest())
for bits in (8, 16, 32):
    mask = (1 << bits) - 1
    print('sum%d' % bits, '%0*x (%d)' % (bits // 4, total & mask, total & mask))
    print('sum%dneg' % bits, '%0*x (%d)' % (bits // 4, -total & mask, -total & mask))
)");
  const std::string out = dir.PathOf("sums.txt");
  std::map<std::string, std::string> sums;
  if (std::system(("python3 " + script + " " + path + " > " + out).c_str()) != 0) return sums;
  const std::string text = ReadAll(out);
  for (size_t at = 0; at < text.size();) {
    const size_t blank = text.find(' ', at), end = text.find('\n', at);
    sums[text.substr(at, blank - at)] = text.substr(blank + 1, end - blank - 1);
    at = end + 1;
  }
  return sums;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The window's sums by the names Python's lines give them.
std::map<std::string, std::string> WindowSums(const Session& run) {
  std::map<std::string, std::string> sums;
  const char* names[] = {"crc32", "crc32c", "adler32", "md5", "sha1", "sha256"};
  for (int k = 0; k < 6; ++k) sums[names[k]] = Trimmed(run.Row(9 + k, 15, 79));
  const char* byteSums[] = {"sum8", "sum16", "sum32"};
  for (int k = 0; k < 3; ++k) {
    sums[byteSums[k]] = Trimmed(run.Row(16 + k, 15, 39));
    sums[std::string(byteSums[k]) + "neg"] = Trimmed(run.Row(16 + k, 57, 79));
  }
  return sums;
}

struct Block {
  const char* name;
  int64_t fileSize;
  int64_t first, last;   // the block, marked last end first
  int64_t typedAt;       // a byte typed as 5A on the page shown, not saved; -1: none
  bool sparse;           // random bytes only in the first and last 4 KiB
};
void PrintTo(const Block& c, std::ostream* os) { *os << c.name; }

class BlockSumsWindow : public ::testing::TestWithParam<Block> {};

TEST_P(BlockSumsWindow, ShowsWhatPythonComputes) {
  const Block& c = GetParam();
  TempDir dir;
  std::string bytes = test::RandomBytes(static_cast<uint64_t>(c.fileSize), static_cast<size_t>(c.fileSize));
  std::string path;
  if (c.sparse) {
    path = dir.Sparse("f.bin", c.fileSize);
    test::WriteAt(path, 0, bytes.substr(0, 4096));
    test::WriteAt(path, c.fileSize - 4096, bytes.substr(static_cast<size_t>(c.fileSize) - 4096));
    bytes = ReadAll(path);
  } else {
    path = dir.Write("f.bin", bytes);
  }
  std::string keys = GoTo(c.last) + " Ctrl-K K " + GoTo(c.first) + " Ctrl-K B";
  if (c.typedAt >= 0) {
    keys += " " + GoTo(c.typedAt) + " 5 A";
    bytes[static_cast<size_t>(c.typedAt)] = 0x5A;
  }
  const std::string expected = dir.Write("block.bin", bytes.substr(static_cast<size_t>(c.first),
                                                                   static_cast<size_t>(c.last - c.first + 1)));
  const std::map<std::string, std::string> python = PythonSums(dir, expected);
  if (python.empty()) GTEST_SKIP() << "python3 cannot be run here";

  Session run(keys + " Ctrl-K S");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(Trimmed(run.Row(7, 3, 79)), "Block " + HexNumber(c.first, 8) + "-" + HexNumber(c.last, 8) + ": " +
                                            std::to_string(c.last - c.first + 1) + " bytes, from " +
                                            std::to_string(c.first) + " to " + std::to_string(c.last));
  EXPECT_EQ(WindowSums(run), python) << run.Screen();
  EXPECT_EQ(run.Row(9, 3, 14), "CRC-32      ");
  EXPECT_EQ(run.Row(14, 3, 14), "SHA-256     ") << "its 64 digits on one line";
}

INSTANTIATE_TEST_SUITE_P(
    RandomBlocks, BlockSumsWindow,
    ::testing::Values(Block{"OneByte", 300, 7, 7, -1, false}, Block{"AcrossPages", 5000, 99, 4321, -1, false},
                      Block{"TheWholeFile", 70000, 0, 69999, -1, false},
                      Block{"WithAByteTypedAndNotSaved", 5000, 99, 4321, 130, false},
                      Block{"OverAHole", (1 << 20) + 8192, 1000, (1 << 20) + 7000, -1, true},
                      Block{"OverAHoleWithAByteTypedInIt", (1 << 20) + 8192, 1000, (1 << 20) + 7000, 500000, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Ctrl-V writes the block's sum at the cursor as a value of the type named,
// in the value row's byte order (Ctrl-E turns it), as typed bytes to save.
TEST(BlockSumValues, CtrlVWritesTheSumInEitherByteOrder) {
  TempDir dir;
  const std::string original = test::RandomBytes(21, 600);
  const std::string block = original.substr(0x20, 0x200);
  const std::map<std::string, std::string> python = PythonSums(dir, dir.Write("block.bin", block));
  if (python.empty()) GTEST_SKIP() << "python3 cannot be run here";
  const auto number = [&](const std::string& name) {
    return std::strtoull(python.at(name).substr(0, python.at(name).find(' ')).c_str(), nullptr, 16);
  };
  struct Case {
    const char* typed;
    bool bigEndian;
    uint64_t value;
    int width;
  } cases[] = {{"u32 crc32", false, number("crc32"), 4},   {"u32 crc32", true, number("crc32"), 4},
               {"u16 sum16", false, number("sum16"), 2},   {"U16 SUM16NEG", true, number("sum16neg"), 2},
               {"u8 sum8neg", false, number("sum8neg"), 1}, {"u64 adler32", true, number("adler32"), 8},
               {"i32 crc32c", false, number("crc32c"), 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.bigEndian ? " big-endian" : " little-endian"));
    const std::string path = dir.Write("f.bin", original);
    Session run(GoTo(0x21F) + " Ctrl-K K " + GoTo(0x20) + " Ctrl-K B " + GoTo(0x8) + (c.bigEndian ? " Ctrl-E" : "") +
                " Ctrl-V " + Spelled(c.typed) + " Enter PgDn y");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    std::string expected = original;
    for (int k = 0; k < c.width; ++k) {
      const int shift = 8 * (c.bigEndian ? c.width - 1 - k : k);
      expected[8 + static_cast<size_t>(k)] = static_cast<char>(c.value >> shift);
    }
    EXPECT_EQ(ReadAll(path), expected);
  }
}

TEST(BlockSumValues, CtrlVRefusesASumItCannotWrite) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", test::CountingBytes(300));
  struct Case {
    const char* keys;
    const char* said;
  } cases[] = {
      {"Ctrl-K B Ctrl-K K Ctrl-V u 1 6 Space c r c 3 2 Enter", "crc32 takes 4 bytes; u16 holds 2"},
      {"Ctrl-K B Ctrl-K K Ctrl-V u 6 4 Space s h a 1 Enter", "sha1 takes 20 bytes; u64 holds 8 (Ctrl-K S shows it)"},
      {"Ctrl-K B Ctrl-K K Ctrl-V f 3 2 Space c r c 3 2 Enter", "A sum is written as an integer, u8 to u64, not as f32"},
      {"Ctrl-K B Ctrl-V u 3 2 Space c r c 3 2 Enter",
       "No block is shown: Ctrl-K B and K mark one, Ctrl-K H shows a hidden one"},
      {"Ctrl-K B Ctrl-K K End Ctrl-V u 3 2 Space c r c 3 2 Enter",
       "u32 needs 4 bytes; 1 byte is left to the end of the page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session run(c.keys);
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 78), Line23(c.said));
    EXPECT_EQ(run.Ed.State.PageBuffer, run.Ed.State.DiskPage) << "nothing typed";
  }
}

// A block over a hole of a sparse file is summed without reading the hole: a
// read of the file past the data's few pieces would fail the walk here.
TEST(BlockSumValues, AHoleIsSummedWithoutReadingIt) {
  TempDir dir;
  const int64_t size = int64_t{1} << 40;
  const std::string path = dir.Sparse("huge.img", size);
  const std::string head = test::RandomBytes(31, 4096), tail = test::RandomBytes(32, 4096);
  test::WriteAt(path, 0, head);
  test::WriteAt(path, size - 4096, tail);
  SumAccumulator expected({Sum::kCrc32});
  expected.Add({reinterpret_cast<const uint8_t*>(head.data()), head.size()});
  expected.AddZeros(static_cast<uint64_t>(size) - 8192);
  expected.Add({reinterpret_cast<const uint8_t*>(tail.data()), tail.size()});
  const auto crc = static_cast<uint32_t>(expected.Results().Number(Sum::kCrc32));

  test::FaultPlan plan({test::Fault::Failing(test::Call::kPread, EIO).At(path).After(64).Always()});
  Session run("Ctrl-K B Ctrl-End Ctrl-K K Ctrl-Home Right Right Right Right Right Right Right Right Ctrl-V " +
              Spelled("u32 crc32") + " Enter");
  ASSERT_TRUE(run.Run(path).ScriptRanOut) << run.Row(25);
  EXPECT_EQ(plan.Hits(), 0) << "the hole was read";
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(run.Ed.State.PageBuffer[8 + k], static_cast<uint8_t>(crc >> (8 * k)));
}

// ESC while the sums are walked stops them: nothing is shown or typed.
TEST(BlockSumValues, EscStopsTheWalk) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", test::RandomBytes(41, 40u << 20));
  struct Case {
    const char* keys;
    const char* said;
  } cases[] = {{"Ctrl-K S", "The sums were stopped at "}, {"Ctrl-V u 3 2 Space c r c 3 2 Enter", "Stopped at "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string keys = "Ctrl-K B Ctrl-End Ctrl-K K Ctrl-Home " + std::string(c.keys);
    Session run(keys);
    run.Term.Before(KeysIn(keys), [&run] { run.Term.TypeAhead("Esc"); });
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    EXPECT_EQ(run.Row(23, 3, 78).rfind(c.said, 0), 0u) << run.Row(23);
    EXPECT_EQ(run.Ed.State.PageBuffer, run.Ed.State.DiskPage) << "nothing typed";
    EXPECT_EQ(run.Row(7, 3, 8), "08 │  ") << "no window: the page is shown";
  }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

bool Maps(pid_t pid, std::string_view library) {
  return ReadAll("/proc/" + std::to_string(pid) + "/maps").find(library) != std::string::npos;
}

// zlib and libcrypto are loaded only when a sum is first asked for: a run
// that never sums a block does not keep them resident.
TEST(BlockSumValues, ZlibAndLibcryptoAreLoadedOnlyForTheFirstSum) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", std::string(512, 'a'));
  test::PtyProcess::Options options;
  options.Argv = {QUOR_BINARY, path};
  options.Env = {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"XDG_STATE_HOME", dir.Path() + "/state"}};
  test::PtyProcess quor(options);
  ASSERT_TRUE(quor.ReadUntil("F1-Help", 20000)) << quor.Output();
  EXPECT_FALSE(Maps(quor.Pid(), "libcrypto")) << "loaded at start";
  EXPECT_FALSE(Maps(quor.Pid(), "/libz.so")) << "loaded at start";
  const size_t before = quor.Output().size();
  quor.Type("\x0b" "b" "\x0b" "k" "\x0b" "s");
  ASSERT_TRUE(quor.ReadUntil("SHA-256", 20000, before)) << quor.Output();
  EXPECT_TRUE(Maps(quor.Pid(), "libcrypto"));
  EXPECT_TRUE(Maps(quor.Pid(), "/libz.so"));
}

}  // namespace
}  // namespace quor
