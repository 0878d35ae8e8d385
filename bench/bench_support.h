// SPDX-License-Identifier: MIT
#pragma once
// What the benchmarks share: files of random bytes from a fixed seed, written
// where wanted and holes elsewhere, in a folder of their own that goes when the
// run ends; and the process's memory figures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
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

// A figure of /proc/self/status in kB, such as VmRSS or VmHWM; -1 when it is not there.
inline long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string name = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  }
  return -1;
}

// Brings VmHWM down to what the process holds now, so that it shows the peak of what follows.
inline void ResetHighWaterMark() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A file's first `size` bytes read in order in pieces of `piece`, each handed
// to use: a plain loop of pread(), as a walk reads.
inline void ReadThrough(const std::string& path, int64_t size, size_t piece,
                        const std::function<void(const uint8_t*, size_t)>& use) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes(piece);
  for (int64_t at = 0; at < size;) {
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), at);
    if (got <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot read " + path);
    }
    use(bytes.data(), static_cast<size_t>(got));
    at += got;
  }
  ::close(fd);
}

// The first word a command prints (the sum, from sha256sum and md5sum).
inline std::string FirstWord(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) throw std::runtime_error("cannot run " + command);
  char word[160] = "";
  const int read = std::fscanf(out, "%159s", word);
  if (::pclose(out) != 0 || read != 1) throw std::runtime_error(command + " failed");
  return word;
}

inline double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of the rounds' times.
struct Best {
  double Seconds = 1e9;
  void Take(double s) { Seconds = std::min(Seconds, s); }
};

// Whether a program of that name is on PATH (the peers and baselines that are
// not part of the project are measured only where they are installed).
inline bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "";
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    if (::access((dirs.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The options every benchmark takes: --only SECTION and --rounds N.
struct Options {
  std::string Only;  // the one section to run; every one when empty
  int Rounds;
  bool Wants(const char* section) const { return Only.empty() || Only == section; }
  // Takes the option at argv[k] and its value; false when it is none of these.
  bool Take(int argc, char** argv, int& k) {
    const std::string arg = argv[k];
    if (k + 1 >= argc || (arg != "--only" && arg != "--rounds")) return false;
    if (arg == "--only") Only = argv[++k];
    if (arg == "--rounds") Rounds = std::max(1, std::atoi(argv[++k]));
    return true;
  }
};

// Runs the benchmark in a fresh temporary folder and removes it after; the exit code.
inline int InTemporaryFolder(const std::function<void(const std::string&)>& run) {
  std::string dir = (std::filesystem::temp_directory_path() / "quor-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  int status = 0;
  try {
    run(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}

}  // namespace bench
