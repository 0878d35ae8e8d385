// SPDX-License-Identifier: MIT
#include "checksum/zlib_library.h"

#include "checksum/shared_library.h"

namespace quor {
namespace {

// Looks up four zlib functions by name, once, for Zlib() to hand out as a table, or null with the
// reason if something was not found.
struct Loaded {
  Loaded() {
    From.Take("crc32_z", Functions.Crc32)
        .Take("crc32_combine64", Functions.Crc32Combine)
        .Take("adler32_z", Functions.Adler32)
        .Take("adler32_combine64", Functions.Adler32Combine);
  }
  // By the name the package depends on.
  SharedLibrary From{QUOR_LIBZ_SONAME};
  ZlibLibrary Functions{};
};

}  // namespace

const ZlibLibrary* Zlib(std::string& why) {
  // A failed load is kept as well, so later calls give the same reason.
  static const Loaded loaded;
  return loaded.From.Ready(loaded.Functions, why);
}

std::string ZlibMissing(const std::string& why) { return "zlib could not be loaded (" + why + ")"; }

}  // namespace quor
