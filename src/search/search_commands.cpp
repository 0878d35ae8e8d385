// SPDX-License-Identifier: MIT
#include "search/search_commands.h"

#include "search/backward_search.h"
#include "search/hex_search.h"
#include "search/search.h"

namespace quor {

std::vector<Command> SearchCommands() {
  const auto key = [](uint8_t scan) { return OnKey(Extended(scan)); };
  // The handlers share the search text through the editor's State, so F8 and Shift-F8 repeat
  // whatever F7 or Shift-F7 stored last, masked bytes included.
  return {
      {key(kScanF7), kNeedsByte, Search, "F7 - Search", "F7", "F7-Search"},
      {key(kScanF8), kNeedsByte, SearchNext, "F8 - Search Next", "F8", "F8-Next"},
      {key(kScanShiftF7), kNeedsByte, SearchHex, "Shift-F7", "Shift-F7"},
      {key(kScanShiftF8), kNeedsByte, SearchBackward, "Shift-F8", "Shift-F8"},
  };
}

std::vector<std::string_view> SearchHelpLines() {
  // The views refer to string literals, which outlive the call; a line built in a local string
  // would dangle.
  return {
      "",
      "   Shift-F7      : search for hex bytes, as 7F 45 4C 46",
      "                   ?? for any byte, as 4D 5A ?? ?? 50 45",
      "   Shift-F8      : search backward for the same text",
  };
}

}  // namespace quor
