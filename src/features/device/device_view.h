// SPDX-License-Identifier: MIT
#pragma once
// A block device's geometry on row 25: its logical sector size and the
// sector the cursor is in, where the row is free (the tail, without a
// compared file; else the view's part, without the value row). It takes
// nothing from another feature: it is installed last, and fills only what is
// left empty.
#include <string>

#include "core/feature.h"

namespace quor {

class DeviceView : public Feature {
 public:
  void FileOpened(Editor& ed, const std::string& name) override;
  void BottomRow(const Editor& ed, BottomRowText& row) const override;

 private:
  int sectorSize_ = 0;  // 0 for a file
};

// "sector 2048 of 512 B" in at most `width` columns, shorter forms first
// dropping the size; empty where even the number does not fit.
std::string SectorText(int64_t sector, int sectorSize, size_t width);

}  // namespace quor
