// SPDX-License-Identifier: MIT
#include "features/places/marker_store.h"

#include "statefiles/state_folder.h"

namespace quor {
namespace {

// How the store is named in a refusal: "marker file is a symbolic link".
constexpr std::string_view kWhat = "marker file";

std::string MarkerFileName(const std::string& key) { return StateFileName(key, ".markers"); }

// The markers in the open file fd.
Refusal ReadFrom(int fd, const std::string& key, MarkerSet& markers) {
  std::string bytes;
  if (const int error = ReadWhole(fd, bytes); error != 0) return Reason(error);
  return DecodeMarkers(bytes, key, markers);
}

}  // namespace

StoredMarkers ReadMarkers(const std::string& key) {
  StoredMarkers stored;
  // Without a place for the folder no markers can have been kept: that is
  // said when one is set.
  std::string noPlace;
  if (StateFolder(noPlace).empty()) return stored;
  Descriptor fd;
  stored.Problem = OpenStateFileToRead(MarkerFileName(key), kWhat, fd, stored.Where);
  if (!stored.Problem && fd.Get() >= 0) stored.Problem = ReadFrom(fd.Get(), key, stored.Markers);
  return stored;
}

Refusal StoreMarker(const std::string& key, int n, const std::optional<Marker>& marker, MarkerSet& stored) {
  Descriptor dir;
  std::string where;
  if (Refusal problem = OpenStateFolder(true, dir, where)) return problem;
  const std::string name = MarkerFileName(key);
  // Held until the new set has taken the old one's name: runs that change
  // markers of one file take turns, and none loses another's.
  Descriptor fd;
  if (Refusal problem = OpenLockedPrivateFile(dir.Get(), name, true, kWhat, fd)) return problem;
  MarkerSet markers;
  // A damaged set is never written over: it may still be put right by hand.
  if (Refusal problem = ReadFrom(fd.Get(), key, markers)) return problem;
  markers[static_cast<size_t>(n)] = marker;
  bool inPlace = false;
  Refusal problem = ReplacePrivateFile(dir.Get(), name, EncodeMarkers(key, markers), inPlace);
  if (inPlace) stored = markers;
  return problem;
}

}  // namespace quor
