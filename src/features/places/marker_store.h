// SPDX-License-Identifier: MIT
#pragma once
// The markers on disk: one file for each edited file, beside the journals and
// under their rules (a folder and files private to the user, no link
// followed, nobody else's file trusted), replaced whole in one durable step.
#include <optional>
#include <string>

#include "core/refusal.h"
#include "features/places/marker_set.h"

namespace quor {

struct StoredMarkers {
  MarkerSet Markers;   // none where there is no file yet
  Refusal Problem;     // why they cannot be read; none when they can
  std::string Where;   // the file's path (or the folder's), for messages
};

// The markers kept for the file with this key (FileKeyOf), as they are now.
StoredMarkers ReadMarkers(const std::string& key);

// Marker n of the file with key becomes marker (none: it is removed), over
// the markers kept now, which another run may have changed meanwhile; stored
// gets them as they are kept afterwards. A crash at any point leaves the old
// set or the new one. Refused, saying why, where they cannot be kept.
Refusal StoreMarker(const std::string& key, int n, const std::optional<Marker>& marker, MarkerSet& stored);

}  // namespace quor
