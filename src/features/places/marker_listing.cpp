// SPDX-License-Identifier: MIT
#include "features/places/marker_listing.h"

#include <cstring>

#include "core/cp437.h"
#include "core/page_file.h"
#include "core/system_error.h"
#include "features/places/marker_bytes.h"
#include "features/places/marker_store.h"
#include "features/places/place_context.h"
#include "statefiles/file_key.h"

namespace quor {
namespace {

// Names, notes and the system's words reach a terminal as glyphs only: a tab
// or a line end in a note stays inside its field.
std::string Shown(std::string_view text) { return ScreenTextForLocale(text); }

}  // namespace

// The file is opened and measured first, then its markers are looked up by its key, and only then
// is a line printed: where 1 is returned, nothing has gone to out.
int PrintMarkers(const std::string& path, std::ostream& out, std::ostream& err) {
  PageFile file;
  int64_t length = 0;
  int error = file.Open(path, PageFile::Access::kReadOnly);
  // Asked only of a file that did open; a failure lands in the same error, so one message serves
  // both steps.
  if (error == 0) error = file.Length(length);
  if (error != 0) {
    const char* why = error == kNotEditableError ? "not a regular file or block device" : SystemErrorText(error);
    err << "quor: " << Shown(ToScreenText(path)) << " cannot be opened: " << Shown(ToScreenText(why)) << "\n";
    return 1;
  }
  const StoredMarkers stored = ReadMarkers(FileKeyOf(path, file));
  if (stored.Problem) {
    err << "quor: the markers of " << Shown(ToScreenText(path)) << " cannot be read ("
        << Shown(ToScreenText(*stored.Problem)) << "): " << Shown(ToScreenText(stored.Where)) << "\n";
    return 1;
  }
  const FileBytes bytes(file.Descriptor(), length);
  for (int n = 0; n < kMarkerCount; ++n) {
    const std::optional<Marker>& marker = stored.Markers[static_cast<size_t>(n)];
    // Unset numbers give no line, so a file without markers prints nothing and still returns 0.
    if (!marker) continue;
    // A marker past the end keeps its line, with MarkerBytes' words in place of the bytes. An
    // empty note still has its tab before it, so there are four fields on each line.
    out << n << '\t' << HexText(static_cast<uint64_t>(marker->Offset)) << '\t' << MarkerBytes(bytes, marker->Offset)
        << '\t' << Shown(marker->Note) << "\n";
  }
  return 0;
}

}  // namespace quor
