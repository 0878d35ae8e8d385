// SPDX-License-Identifier: MIT
#pragma once
// Places in the file and the ways to them: Ctrl-O back to where the cursor
// stood before a jump; the ten markers with their notes, kept across runs
// (Ctrl-K 0-9 sets one, Ctrl-Q 0-9 goes to one, Ctrl-Q M lists them); a place
// typed as an expression (Ctrl-Q G, and --at for the start); and the offset
// stored at the cursor (Ctrl-G, less --base). Every command that jumps tells
// the features before it moves the cursor; the places it leaves are kept here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/feature.h"
#include "features/places/marker_book.h"

namespace quor {

class Places : public Feature {
 public:
  static constexpr int kMost = 16;

  std::vector<Command> Commands() override;
  std::vector<std::string_view> HelpLines() const override;
  // Reads the file's markers, and puts the cursor where --at says.
  void FileOpened(Editor& ed, const std::string& name) override;
  // The place a jump leaves, the latest last. The oldest of 16 is forgotten,
  // and a jump from where the last one came back to needs no second entry.
  void Jumping(Editor& ed, int64_t from) override;
  // A marker's byte has an arrow after its value, pointing back at it.
  char ByteTag(const Editor& ed, int offset) const override;
  // While the cursor is on a marker's byte: "Marker 3: the note".
  std::optional<CursorLine> LineAtCursor(const Editor& ed) const override;

  // Ctrl-O: the cursor goes back to the place remembered last, crossing pages
  // with the save question as any page change does; a place kept by ESC there
  // stays remembered. With nothing remembered it beeps and nothing moves.
  void JumpBack(Editor& ed);

  // Ctrl-K N: marker N at the cursor, with the note asked for ("Note:", Enter
  // for none); ESC sets nothing. A marker set before moves here.
  void SetMarker(Editor& ed, int n);
  // Ctrl-Q N: to marker N, unless it is not set or past the file's end.
  void GoToMarker(Editor& ed, int n);
  // Ctrl-Q M: the list window, from which Enter goes to a marker.
  void ListMarkers(Editor& ed);
  // Ctrl-Q G: "Go to:" a place typed as an expression; a text that gives none
  // is asked for again with the reason, until it gives one or ESC.
  void GoToTyped(Editor& ed);
  // Ctrl-G: the bytes at the cursor as an offset, as the value row reads
  // them, less Base; one past the end or below the base is refused with the
  // value read.
  void FollowPointer(Editor& ed);

  uint64_t Base = 0;                     // --base: the address the file's first byte is loaded at
  std::optional<std::string> StartAt;    // --at: where the cursor starts
  const MarkerBook& Markers() const { return markers_; }

 private:
  // Jumps to a byte of the file, which Ctrl-O comes back from.
  void JumpTo(Editor& ed, int64_t offset);

  std::array<int64_t, kMost> offsets_{};
  int count_ = 0;
  MarkerBook markers_;
  std::string typedPlace_;  // what Ctrl-Q G offers: the text typed there last
};

// "Marker 3:" and the note, as row 23 shows a marker.
CursorLine MarkerLine(int n, const Marker& marker);

}  // namespace quor
