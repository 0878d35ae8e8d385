// SPDX-License-Identifier: MIT
#pragma once
// zlib, loaded the first time a CRC-32 or an Adler-32 is needed: a sum, a BPS
// patch, a journal's record. Linked in, its loading and relocation would keep
// about 84 kB resident in every run.
#include <zlib.h>

#include <string>

namespace quor {

struct ZlibLibrary {
  decltype(&::crc32_z) Crc32;
  decltype(&::crc32_combine64) Crc32Combine;
  decltype(&::adler32_z) Adler32;
  decltype(&::adler32_combine64) Adler32Combine;
};

// The library, loaded once for the process; null where it cannot be, with the
// loader's words in `why`.
const ZlibLibrary* Zlib(std::string& why);

// "zlib could not be loaded (why)", as a refusal says it.
std::string ZlibMissing(const std::string& why);

}  // namespace quor
