// SPDX-License-Identifier: MIT
#pragma once
// The matcher's inner loops, one set for each kind of vector the processor may
// have. Only plain data crosses this line: the vector loops live in files built
// for their instruction set, and nothing they define may be shared with code
// that runs on a processor without it.
#include <cstddef>
#include <cstdint>

namespace quor::kernel {

struct Pattern {
  const uint8_t* Bytes;
  const uint8_t* Care;  // 0xFF where the byte must be equal, 0 where any byte does
  size_t Length;
  bool Masked;
  // The two fixed bytes that the vector filter compares at every start.
  size_t First;
  size_t Second;
};

inline constexpr size_t kNone = ~size_t{0};

// Found is the start found, or kNone. Forward, Reached is the first start not
// looked at; backward, the lowest start looked at. Work counts the bytes
// scanned and compared.
struct Scan {
  size_t Found;
  size_t Reached;
  size_t Work;
};

// Starts 0 .. starts - 1 over data that holds starts + Length - 1 bytes; the
// loop ends once Work has reached budget, after at least one step.
Scan ForwardSse2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget);
Scan BackwardSse2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget);
Scan ForwardAvx2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget);
Scan BackwardAvx2(const Pattern& p, const uint8_t* data, size_t starts, size_t budget);
Scan ForwardAvx512(const Pattern& p, const uint8_t* data, size_t starts, size_t budget);
Scan BackwardAvx512(const Pattern& p, const uint8_t* data, size_t starts, size_t budget);

}  // namespace quor::kernel
