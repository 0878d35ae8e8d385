// SPDX-License-Identifier: MIT
#pragma once
// zlib as the program loads it, for the tests that encode and check CRC-32s
// themselves: the tests link it, so it is always there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "checksum/zlib_library.h"

namespace quor::test {

inline const ZlibLibrary& LoadedZlib() {
  std::string why;
  const ZlibLibrary* zlib = Zlib(why);
  if (zlib == nullptr) {
    ADD_FAILURE() << "zlib could not be loaded: " << why;
    std::abort();
  }
  return *zlib;
}

}  // namespace quor::test
