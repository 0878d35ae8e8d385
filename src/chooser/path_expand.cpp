// SPDX-License-Identifier: MIT
#include "chooser/path_expand.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quor {

// Retries with a buffer twice the size as long as getcwd reports ERANGE (4096, then 8192 and so
// on), so a deep path is not cut short. Any other error gives the empty string.
std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExpandPath(std::string_view name, std::string_view directory) {
  std::string full;
  if (name.empty() || name.front() != '/') {
    full.assign(directory);
    full.push_back('/');
  }
  full.append(name);

  // Only the last component is left to the open: "." and ".." there are directories too.
  size_t slash = full.rfind('/');
  // There is a slash to find in every case, since a name without a leading one has just been given
  // one. The last component is not resolved, so it may be a file that does not exist yet, and a
  // link there keeps its own name.
  std::string last = full.substr(slash + 1);
  if (last == "." || last == "..") {
    slash = full.size();
    last.clear();
  }
  // For "/x" the slash is at 0 and the part before it would be empty, which realpath refuses.
  const std::string directoryPart = slash == 0 ? "/" : full.substr(0, slash);
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(directoryPart.c_str(), nullptr), &std::free);
  if (resolved == nullptr) return full;
  std::string result = resolved.get();
  if (!last.empty()) {
    // Only the root comes back from realpath with a slash at its end; this keeps "/" and "x" from
    // becoming "//x".
    if (result.back() != '/') result.push_back('/');
    result += last;
  }
  return result;
}

}  // namespace quor
