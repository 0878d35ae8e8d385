// SPDX-License-Identifier: MIT
#pragma once
// The markers of the edited file during a run: read from the store when the
// file is opened, and every change kept there at once.
#include <optional>
#include <string>

#include "core/refusal.h"
#include "features/places/marker_set.h"

namespace quor {

class MarkerBook {
 public:
  // The markers kept for the file with this key; why they cannot be read, if so.
  Refusal Open(const std::string& key);

  // Marker n becomes marker (none: it is removed), here and in the store,
  // where the markers other runs kept meanwhile come back with it. Refused,
  // saying why the store could not take it: the change then holds for this
  // run only.
  Refusal Change(int n, std::optional<Marker> marker);

  const MarkerSet& Markers() const { return markers_; }
  const std::optional<Marker>& operator[](int n) const { return markers_[static_cast<size_t>(n)]; }
  bool Empty() const;

 private:
  std::string key_;
  MarkerSet markers_;
};

}  // namespace quor
