#pragma once
// The benchmarks' files: random bytes from a fixed seed, written where wanted,
// holes elsewhere.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace bench {

inline uint64_t Next(uint64_t& state) {  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline void WriteAll(int fd, const void* bytes, size_t count, int64_t at) {
  if (::pwrite(fd, bytes, count, at) != static_cast<ssize_t>(count)) throw std::runtime_error("write");
}

// Random bytes in [from, from + size), in 1 MiB writes; the same seed gives the same bytes.
inline void WriteRandom(int fd, int64_t from, int64_t size, uint64_t& seed) {
  constexpr size_t kChunk = size_t{1} << 20;
  std::vector<uint64_t> chunk(kChunk / sizeof(uint64_t));
  for (int64_t at = from; at < from + size; at += static_cast<int64_t>(kChunk)) {
    for (auto& word : chunk) word = Next(seed);
    WriteAll(fd, chunk.data(), static_cast<size_t>(std::min<int64_t>(kChunk, from + size - at)), at);
  }
}

}  // namespace bench
