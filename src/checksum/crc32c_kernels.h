// SPDX-License-Identifier: MIT
#pragma once
// The two ways of computing CRC-32C, both run by the tests on any processor
// that has them. They work on the register itself, without the inversions
// before and after that Crc32c() adds.
#include <cstddef>
#include <cstdint>

namespace quor::crc32c {

uint32_t ByTable(uint32_t raw, const uint8_t* bytes, size_t count);

// Only where HasInstruction().
bool HasInstruction();
uint32_t ByInstruction(uint32_t raw, const uint8_t* bytes, size_t count);

}  // namespace quor::crc32c
