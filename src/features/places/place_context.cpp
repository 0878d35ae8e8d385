// SPDX-License-Identifier: MIT
#include "features/places/place_context.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cstdio>

namespace quor {
namespace {

constexpr int64_t kFileSectorSize = 512;

// A block device's logical sector size, as the system reports it; 512 for a
// file, and for a device that does not say.
int64_t SectorSizeOf(const PageFile& file) {
  struct stat info {};
  if (::fstat(file.Descriptor(), &info) != 0 || !S_ISBLK(info.st_mode)) return kFileSectorSize;
  int size = 0;
  if (::ioctl(file.Descriptor(), BLKSSZGET, &size) != 0 || size <= 0) return kFileSectorSize;
  return size;
}

}  // namespace

PlaceContext ContextOf(const PageFile& file, int64_t length, const MarkerSet& markers,
                       std::optional<int64_t> cursor) {
  PlaceContext context;
  context.Cursor = cursor;
  context.FileLength = length;
  for (size_t n = 0; n < markers.size(); ++n) {
    if (markers[n]) context.Markers[n] = markers[n]->Offset;
  }
  context.SectorSize = SectorSizeOf(file);
  return context;
}

std::string HexText(uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace quor
