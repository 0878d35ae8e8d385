// SPDX-License-Identifier: MIT
#pragma once
// The floor under every walk through a file: N threads, started before the clock
// runs, take 256 KiB pieces in order, read each with one pread into a buffer of
// their own and touch every byte (an AVX2 sum where the processor has it). Nothing
// that reads the whole file can do less. For a comparison each piece is read from
// both files, by the same threads. Figures of the benchmarks stand beside the
// floor of the same run and the same CPUs.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace bench {

inline constexpr size_t kFloorPiece = size_t{256} << 10;

// What the pieces' bytes get once read: summed, or nothing (the copy alone, as
// `cat` has it).
enum class FloorTouch { kSum, kNone };

class Floor {
 public:
  explicit Floor(int threads, size_t piece = kFloorPiece, FloorTouch touch = FloorTouch::kSum);
  ~Floor();
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  int Threads() const;
  // Seconds to read the first `size` bytes of fd (and of other, when it is not
  // -1) and touch each of them; the sum is kept so that no byte goes unread.
  double Read(int fd, int64_t size, int other = -1);
  uint64_t Sum() const;

 private:
  struct Crew;
  std::unique_ptr<Crew> crew_;
};

// What a walk could do without the copy out of the page cache: one thread maps
// the file kMappedWindow at a time (the pages come in as they are touched, 64 kB
// around each) and touches every byte. Seconds; the sum is added to `sum`.
inline constexpr size_t kMappedWindow = size_t{8} << 20;
double MappedFloor(int fd, int64_t size, uint64_t& sum);

// The CPUs this process may run on (its affinity mask).
int AllowedCpus();
// The threads quor's walk uses on these CPUs, and so the floor's.
int WalkThreads();
// Pins the process to the first `count` CPUs of the mask it had when the
// benchmark began (0: back to all of them).
void PinToCpus(int count);

// Asks the kernel to drop the cached pages of a file or block device, so that the
// next read comes from the device. Clean pages only: the file is synced first.
void DropCache(const char* path);

}  // namespace bench
