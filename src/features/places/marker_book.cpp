// SPDX-License-Identifier: MIT
#include "features/places/marker_book.h"

#include <algorithm>
#include <utility>

#include "features/places/marker_store.h"

namespace quor {

Refusal MarkerBook::Open(const std::string& key) {
  key_ = key;
  StoredMarkers stored = ReadMarkers(key);
  // The markers read replace the old ones even when a problem is returned with them.
  markers_ = std::move(stored.Markers);
  return stored.Problem;
}

Refusal MarkerBook::Change(int n, std::optional<Marker> marker) {
  MarkerSet stored;
  Refusal problem = StoreMarker(key_, n, marker, stored);
  if (!problem) {
    // On success the whole set is taken from the store; on failure the change is kept in memory
    // only. n indexes the set unchecked, so it must be in range.
    markers_ = std::move(stored);
  } else {
    markers_[static_cast<size_t>(n)] = std::move(marker);
  }
  return problem;
}

bool MarkerBook::Empty() const {
  return std::none_of(markers_.begin(), markers_.end(), [](const auto& m) { return m.has_value(); });
}

}  // namespace quor
