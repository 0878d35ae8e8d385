// SPDX-License-Identifier: MIT
#include "support/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quor::test {

// Makes temporary files for tests and fills them with repeatable bytes. The constructor creates a
// directory of its own, Write and Sparse put files in it, and the destructor removes the tree. The
// free functions that work on files take full paths, such as those Write returns.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-test-XXXXXX").string();
  // mkdtemp puts the unique letters over the X's in pattern itself, so pattern holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // A destructor must not throw, so errors land here and clean-up goes on.
  std::error_code ignored;
  // Directories made unreadable by a test must not outlive it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so without the second test a link could change the permissions
    // of a directory elsewhere. The change comes before increment, which is when the iterator goes
    // down into the directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = PathOf(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TempDir::Sparse(std::string_view name, int64_t size) const {
  const std::string path = Write(name, "");
  // Growing the empty file this way stores no data; the new part reads as zeros.
  if (::truncate(path.c_str(), size) != 0) throw std::runtime_error("cannot size " + path);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int64_t SizeOf(const std::string& path) {
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

void WriteAt(const std::string& path, int64_t offset, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
  ::close(fd);
  if (n != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("cannot write " + path);
}

std::string CountingBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i & 0xFF);
  return bytes;
}

std::string RandomBytes(uint64_t seed, size_t size) {
  std::string bytes;
  bytes.reserve(size + 8);
  while (bytes.size() < size) {
    uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // A size of 10 takes two numbers, 16 bytes, and the resize below cuts them to 10.
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<char>(z >> (8 * k)));
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace quor::test
