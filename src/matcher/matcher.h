// SPDX-License-Identifier: MIT
#pragma once
// Finds a search text, masked bytes and all, in a span of bytes: forward the
// first start where it matches, backward the last. Two fixed bytes of the text
// are compared for many starts at once with the widest vectors the processor
// has (AVX-512, AVX2 or SSE2; elsewhere memchr), and the whole text only where both are
// equal. A budget of work bounds how long one call runs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "matcher/kernel.h"
#include "matcher/search_pattern.h"

namespace quor {

class Matcher {
 public:
  enum class Isa { kPortable, kSse2, kAvx2, kAvx512 };
  // The widest this processor runs, and all it runs (for tests).
  static Isa Fastest();
  static std::vector<Isa> Runnable();

  explicit Matcher(const SearchPattern& pattern, Isa isa = Fastest());

  size_t Length() const { return bytes_.size(); }

  struct Scan {
    std::optional<size_t> Found;
    // Forward the first start not looked at, backward the lowest looked at:
    // where a call cut short by its budget goes on.
    size_t Reached;
    size_t Work;  // bytes scanned and compared
  };

  // Starts 0 .. starts - 1 over data that holds starts + Length() - 1 bytes.
  // The call ends once its work has reached budget, having made some progress.
  Scan First(const uint8_t* data, size_t starts, size_t budget) const;
  Scan Last(const uint8_t* data, size_t starts, size_t budget) const;

 private:
  using Kernel = kernel::Scan (*)(const kernel::Pattern&, const uint8_t*, size_t, size_t);
  Scan Run(Kernel loop, const uint8_t* data, size_t starts, size_t budget) const;

  std::string bytes_;
  std::vector<uint8_t> care_;
  bool masked_;
  bool anyFixed_;
  size_t first_ = 0, second_ = 0;
  Kernel forward_, backward_;
};

}  // namespace quor
