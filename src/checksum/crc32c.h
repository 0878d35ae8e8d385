// SPDX-License-Identifier: MIT
#pragma once
// CRC-32C (Castagnoli: polynomial 0x1EDC6F41, reflected, as iSCSI, ext4 and
// Btrfs use it). Neither zlib nor libcrypto has it, so it is the well-known
// table routine (slicing-by-8) or, where the processor has SSE4.2, its crc32
// instruction, chosen at run time. Values run as zlib's crc32() does: start
// from 0 and pass each result on with the next bytes.
#include <cstddef>
#include <cstdint>

namespace quor {

uint32_t Crc32c(uint32_t crc, const uint8_t* bytes, size_t count);

// The value after count zero bytes, without any bytes to read: a hole of a
// sparse file costs the same however large it is.
uint32_t Crc32cZeros(uint32_t crc, uint64_t count);

}  // namespace quor
