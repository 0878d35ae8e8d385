// SPDX-License-Identifier: MIT
#pragma once
// A value's bits and its bytes in the file, in either byte order.
#include <cstdint>

namespace quor {

// The byte order of the value row and of typed values (Ctrl-E).
enum class ByteOrder : uint8_t { kLittleEndian, kBigEndian };

// The value of `width` bytes (1 to 8) stored at bytes, as the low bits of the result.
uint64_t LoadBits(const uint8_t* bytes, int width, ByteOrder order);

// The low `width` bytes of bits, stored at out in the order.
void StoreBits(uint64_t bits, int width, ByteOrder order, uint8_t* out);

}  // namespace quor
