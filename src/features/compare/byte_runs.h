// SPDX-License-Identifier: MIT
#pragma once
// Where two byte ranges of the same length first or last differ or agree, at
// memory speed: memcmp over the bulk, eight bytes at a time for the rest.
#include <cstddef>
#include <cstdint>

namespace quor {

// The index of the first byte where a and b differ (agree); n when there is none.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n);
size_t FirstAgreement(const uint8_t* a, const uint8_t* b, size_t n);

// The index of the last byte where a and b differ (agree); n when there is none.
size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t n);
size_t LastAgreement(const uint8_t* a, const uint8_t* b, size_t n);

}  // namespace quor
