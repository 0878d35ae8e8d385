// SPDX-License-Identifier: MIT
#pragma once
// Real files in a fresh temporary directory, removed with it.
#include <cstdint>
#include <string>
#include <string_view>

namespace quor::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Creates (or replaces) the file with these bytes; returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // A sparse file of the given size, holding bytes only where written later.
  std::string Sparse(std::string_view name, int64_t size) const;

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path);
int64_t SizeOf(const std::string& path);
// Writes bytes at an offset of an existing file, for fixtures in large sparse files.
void WriteAt(const std::string& path, int64_t offset, std::string_view bytes);
// The bytes 0, 1, 2, ... (mod 256) for a file of this size.
std::string CountingBytes(size_t size);
// Bytes from splitmix64 started at seed, each number's eight bytes
// little-endian: the same bytes a script of another language makes.
std::string RandomBytes(uint64_t seed, size_t size);

}  // namespace quor::test
