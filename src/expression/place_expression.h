// SPDX-License-Identifier: MIT
#pragma once
// A place in the file typed as an expression: a number in decimal or with 0x
// in hexadecimal; +N and -N from the cursor; `end` (the last byte); mN, marker
// N; Ns, sector N; and sums and differences of these, blanks allowed around
// the signs: `m3+0x10`, `end-0x1FF`, `2048s+0x478`. Letters in any case.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor {

struct PlaceContext {
  std::optional<int64_t> Cursor;  // none where there is no screen (--at, --set)
  int64_t FileLength = 0;
  std::array<std::optional<int64_t>, 10> Markers;  // m0 to m9, where set
  int64_t SectorSize = 512;                        // the device's logical sector size; 512 for a file
};

struct Place {
  std::optional<int64_t> Offset;  // a byte of the file
  std::string Refusal;            // why there is none, in words for row 23 or standard error
};

// Refused, in these words ("not understood" naming the text at fault):
//   no place given
//   not understood: 0xZZ
//   a number is missing after +
//   too large: 99999999999999999999
//   there is no cursor to count +0x10 from
//   there is no marker 12: the markers are m0 to m9
//   marker 3 is not set
//   the file is empty
//   -0x1F is before the start of the file
//   0x123456 is past the end (0x100000)
Place PlaceOf(std::string_view text, const PlaceContext& context);

}  // namespace quor
