// SPDX-License-Identifier: MIT
#pragma once
// A file's ten markers, and the text they are kept in between runs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/refusal.h"

namespace quor {

struct Marker {
  int64_t Offset = 0;
  std::string Note;  // a screen text (code page 437), control codes and all
};

inline constexpr int kMarkerCount = 10;
using MarkerSet = std::array<std::optional<Marker>, kMarkerCount>;

// The most characters a note holds: the list window and row 23 show it whole
// at this length.
inline constexpr int kMostNoteLength = 60;

// The kept text of the markers of the file with this key: a line that names
// the form, the key, then one line per marker, "N OFFSET NOTE". Every byte of
// the key and the notes below 32, 127 and the backslash are written as \xHH,
// so that each marker stays on its line whatever its note holds.
std::string EncodeMarkers(const std::string& key, const MarkerSet& markers);

// The markers of the file with this key from their kept text; an empty text
// holds none. Refused, changing nothing, where the text is damaged
// ("marker file is damaged at line 3") or holds another file's markers.
Refusal DecodeMarkers(std::string_view text, const std::string& key, MarkerSet& markers);

// The lowest-numbered marker at offset, or -1.
int MarkerAt(const MarkerSet& markers, int64_t offset);

}  // namespace quor
