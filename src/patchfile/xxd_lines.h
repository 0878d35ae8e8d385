// SPDX-License-Identifier: MIT
#pragma once
// Patches as lines of xxd's dump, the form `xxd -r` applies:
//   00000102: 4142 43
//   00000000: 7f45 4c46 0201 0100 0000 0000 0000 0000  .ELF............
// an offset in hexadecimal and a colon, bytes in groups of hex digit pairs
// with one space between groups, and after two or more blanks the text
// column, which is not read (but see ReadXxdLines).
#include <string_view>
#include <vector>

#include "patchfile/patch_record.h"

namespace quor {

// One record per run of lines that follow one another. Refused, with the line's
// number: a line that is not of that form, half a byte, an offset beyond 2^63,
// xxd -a's "*" for lines of zeros left out (xxd -r would leave those bytes as
// they are), and a line whose text column reads as its bytes turned round in
// each group, which is what xxd -e prints and xxd -r cannot take back.
PatchRecords ReadXxdLines(std::string_view text);

// The new bytes of the runs that differ from their old ones, at most 16 on a
// line, in pairs, lower case, without a text column; a line begins wherever
// the changed bytes are not next to one another. As `quor --patch` prints them.
PatchBytes WriteXxdLines(const std::vector<ChangeRun>& runs);

}  // namespace quor
