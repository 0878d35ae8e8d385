// SPDX-License-Identifier: MIT
// The block sums over a 1 GiB file of random bytes in the page cache, read in
// 256 KiB pieces as a block's walk reads it, against the tools a user would
// reach for, in the same run and in alternating order, best of 7 rounds each:
// - SHA-256 alone against `sha256sum FILE`, MD5 alone against `md5sum FILE`
//   (goals: at most 1.2 x each);
// - CRC-32 alone against a plain loop of pread() and zlib's crc32() over the
//   same 256 KiB pieces (goal: at most 1.2 x);
// - for scale, CRC-32C alone, every sum at once, and every sum but the
//   digests over a 1 TiB hole.
// Each sum is checked against the tool's output. The machine's load average
// comes first: others may be building.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "checksum/sum_accumulator.h"
#include "bench_support.h"

namespace {

using bench::Best;
using bench::FirstWord;
using bench::ReadThrough;
using bench::Seconds;
using quor::Sum;
using quor::SumSet;

constexpr int64_t kSize = int64_t{1} << 30;
constexpr size_t kPiece = size_t{1} << 18;
constexpr int kRounds = 7;

quor::SumResults Ours(const std::string& path, SumSet wanted) {
  quor::SumAccumulator sums(wanted);
  ReadThrough(path, kSize, kPiece, [&sums](const uint8_t* bytes, size_t count) { sums.Add({bytes, count}); });
  return sums.Results();
}

void Compare(const char* name, const std::function<std::string()>& ours,
             const std::function<std::string()>& theirs, const char* against) {
  Best mine, other;
  for (int round = 0; round < kRounds; ++round) {
    std::string a, b;
    // Alternating, so that both meet the same load.
    if (round % 2 == 0) {
      mine.Take(Seconds([&] { a = ours(); }));
      other.Take(Seconds([&] { b = theirs(); }));
    } else {
      other.Take(Seconds([&] { b = theirs(); }));
      mine.Take(Seconds([&] { a = ours(); }));
    }
    if (a != b) throw std::runtime_error(std::string(name) + ": " + a + " against " + b);
  }
  std::printf("%-8s %.3f s (%.0f MiB/s); %s %.3f s; ratio %.2f (goal: at most 1.2)\n", name, mine.Seconds,
              1024 / mine.Seconds, against, other.Seconds, mine.Seconds / other.Seconds);
}

void Run(const std::string& dir) {
  std::ifstream load("/proc/loadavg");
  std::string average;
  std::getline(load, average);
  std::printf("load average (1, 5, 15 min): %s; %ld processors\n", average.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN));

  const std::string path = dir + "/random.bin";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + path);
  uint64_t seed = 0x5EEDull;
  bench::WriteRandom(fd, 0, kSize, seed);
  ::close(fd);
  ReadThrough(path, kSize, kPiece, [](const uint8_t*, size_t) {});  // into the page cache

  Compare(
      "SHA-256", [&] { return Ours(path, {Sum::kSha256}).Hex(Sum::kSha256); },
      [&] { return FirstWord("sha256sum " + path); }, "sha256sum");
  Compare(
      "MD5", [&] { return Ours(path, {Sum::kMd5}).Hex(Sum::kMd5); }, [&] { return FirstWord("md5sum " + path); },
      "md5sum");
  Compare(
      "CRC-32", [&] { return Ours(path, {Sum::kCrc32}).Hex(Sum::kCrc32); },
      [&] {
        uLong crc = 0;
        ReadThrough(path, kSize, kPiece,
                    [&crc](const uint8_t* bytes, size_t count) { crc = crc32_z(crc, bytes, count); });
        char text[16];
        std::snprintf(text, sizeof text, "%08lx", crc);
        return std::string(text);
      },
      "zlib crc32() loop");

  Best crc32c, all;
  for (int round = 0; round < kRounds; ++round) {
    crc32c.Take(Seconds([&] { Ours(path, {Sum::kCrc32c}); }));
    all.Take(Seconds([&] { Ours(path, SumSet::All()); }));
  }
  std::printf("CRC-32C  %.3f s (%.0f MiB/s)\n", crc32c.Seconds, 1024 / crc32c.Seconds);
  std::printf("all 12   %.3f s (%.0f MiB/s)\n", all.Seconds, 1024 / all.Seconds);
  const double hole = Seconds([] {
    quor::SumAccumulator sums({Sum::kCrc32, Sum::kCrc32c, Sum::kAdler32, Sum::kSum8, Sum::kSum16, Sum::kSum32});
    sums.AddZeros(uint64_t{1} << 40);
    sums.Results();
  });
  std::printf("a 1 TiB hole, every sum but the digests: %.6f s\n", hole);
}

}  // namespace

int main() { return bench::InTemporaryFolder(Run); }
