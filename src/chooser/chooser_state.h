// SPDX-License-Identifier: MIT
#pragma once
// What the chooser holds for one call of ChooseFile.
#include <cstdint>
#include <string>

#include "chooser/entry_list.h"
#include "console/console.h"

namespace quor {

constexpr int kViewColumns = 4;
constexpr int kViewRows = 12;
constexpr int kViewCells = kViewColumns * kViewRows;

struct Chooser {
  explicit Chooser(Console& console) : Con(console) {}
  Console& Con;

  std::string NamePattern;    // the argument; after the split, the file pattern
  std::string SavedDir;       // the current directory at the call
  std::string BrowseDir;      // the directory shown, as the system reports it
  std::string ReselectEntry;  // entry text to highlight after the next listing
  std::string ChooserResult;  // the chosen path, or empty

  EntryList List;
  int64_t SelectedEntry = 0;  // 1..EntryCount, 0 only for an empty list
  int64_t ViewStart = 0;      // entries ahead of the first cell
  int SelectedColumn = 1;     // view column of the highlighted cell when last drawn
  bool Rescan = false;
  bool RedrawCells = false;
  bool LoopEnded = false;
};

}  // namespace quor
