// SPDX-License-Identifier: MIT
#include "features/places/start_place.h"

#include "core/page_file.h"
#include "features/places/marker_store.h"
#include "features/places/place_context.h"
#include "statefiles/file_key.h"

namespace quor {

Refusal StartPlaceRefusal(const std::string& path, std::string_view text) {
  PageFile file;
  int64_t length = 0;
  if (file.Open(path, PageFile::Access::kReadOnly) != 0 || file.Length(length) != 0) return std::nullopt;
  // Markers that cannot be read are none here; the editor says why.
  const StoredMarkers stored = ReadMarkers(FileKeyOf(path, file));
  const Place place = PlaceOf(text, ContextOf(file, length, stored.Markers, std::nullopt));
  if (place.Offset) return std::nullopt;
  return place.Refusal;
}

}  // namespace quor
