// SPDX-License-Identifier: MIT
// Writes the code page's glyphs, as quor shows them, into a header for the
// floor of the start-up: quor's own table would bring the C++ runtime along
// (and its start-up work) with the functions around it.
//
//   quor_cp437_glyphs_gen OUTPUT.h
#include <cstdio>

#include "core/cp437.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.h\n", argv[0]);
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// SPDX-License-Identifier: MIT\n"
                   "// Made by quor_cp437_glyphs_gen from quor::Cp437ToUnicode; not to be edited.\n");
  std::fprintf(out, "#pragma once\ninline constexpr wchar_t kCp437Glyphs[256] = {");
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "%s0x%04X,", code % 8 == 0 ? "\n    " : " ",
                 static_cast<unsigned>(quor::Cp437ToUnicode(static_cast<uint8_t>(code))));
  }
  std::fprintf(out, "\n};\n");
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
