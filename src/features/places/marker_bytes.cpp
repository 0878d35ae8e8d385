// SPDX-License-Identifier: MIT
#include "features/places/marker_bytes.h"

#include "core/text.h"

namespace quor {

// Gives each byte as two digits with a blank before all but the first, so eight bytes make 8 * 2 +
// 7 = 23 characters, which is kMarkerBytesWidth.
std::string MarkerBytes(const FileBytes& bytes, int64_t offset) {
  if (offset >= bytes.Size()) return "past the end";
  alignas(kReadAlignment) uint8_t buffer[ReadRoom(kMarkerBytes)];
  const FileRead read = bytes.Read(offset, kMarkerBytes, buffer);
  if (read.Error != 0) return "unreadable";
  std::string text;
  for (size_t k = 0; k < read.Size; ++k) text += (k == 0 ? "" : " ") + HexString(read.Data[k], 2);
  return text;
}

}  // namespace quor
