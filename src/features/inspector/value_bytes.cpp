// SPDX-License-Identifier: MIT
#include "features/inspector/value_bytes.h"

namespace quor {
namespace {

// Which byte of the stored value holds its k-th least significant byte.
int PlaceOf(int k, int width, ByteOrder order) { return order == ByteOrder::kLittleEndian ? k : width - 1 - k; }

}  // namespace

uint64_t LoadBits(const uint8_t* bytes, int width, ByteOrder order) {
  uint64_t bits = 0;
  for (int k = 0; k < width; ++k) bits |= uint64_t{bytes[PlaceOf(k, width, order)]} << (8 * k);
  return bits;
}

void StoreBits(uint64_t bits, int width, ByteOrder order, uint8_t* out) {
  for (int k = 0; k < width; ++k) out[PlaceOf(k, width, order)] = static_cast<uint8_t>(bits >> (8 * k));
}

}  // namespace quor
