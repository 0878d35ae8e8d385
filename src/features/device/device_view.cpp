// SPDX-License-Identifier: MIT
#include "features/device/device_view.h"

#include "core/editor.h"
#include "pagefile/device_use.h"

namespace quor {

// Asked once at opening and kept, so drawing the row needs no question to the device.
void DeviceView::FileOpened(Editor& ed, const std::string&) { sectorSize_ = LogicalSectorSize(ed.File); }

void DeviceView::BottomRow(const Editor& ed, BottomRowText& row) const {
  if (sectorSize_ <= 0) return;
  const auto& s = ed.State;
  // The division rounds down: with 512-byte sectors, file offset 1023 is in sector 1 and 1024 in
  // sector 2.
  const int64_t sector = (s.LoadedPage * PAGE_SIZE + s.CursorOffset) / sectorSize_;
  if (row.Tail.empty()) {
    row.Tail = SectorText(sector, sectorSize_, static_cast<size_t>(kBottomRowTailWidth));
  } else if (row.View.empty()) {
    row.View = SectorText(sector, sectorSize_, static_cast<size_t>(kBottomRowViewWidth));
  }
}

std::string SectorText(int64_t sector, int sectorSize, size_t width) {
  const std::string number = std::to_string(sector);
  // Longest form first, the first that fits wins: for sector 2048 of 512 they take 20, 11 and 6
  // columns.
  for (const std::string& text : {"sector " + number + " of " + std::to_string(sectorSize) + " B",
                                  "sector " + number, "s " + number}) {
    if (text.size() <= width) return text;
  }
  return {};
}

}  // namespace quor
