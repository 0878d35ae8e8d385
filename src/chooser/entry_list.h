#pragma once
// The chooser's list of one directory: subdirectories first, then the files that
// fit the pattern, in byte order, in fixed storage.
#include <array>
#include <cstdint>
#include <string_view>

namespace quor {

constexpr int MAX_ENTRIES = 400;
// The kind mark and a whole name (names are at most 255 bytes on POSIX file systems).
constexpr int kMaxEntryText = 1 + 255;

constexpr char kDirectoryMark = 'D';
constexpr char kFileMark = 'F';

// One entry: the kind mark ("D" or "F") followed by the name as the system reports it.
struct EntryText {
  uint16_t Length = 0;
  char Text[kMaxEntryText] = {};

  std::string_view View() const { return {Text, Length}; }
  char Kind() const { return Length > 0 ? Text[0] : '\0'; }
  std::string_view Name() const { return View().substr(Length > 0 ? 1 : 0); }
  bool IsDirectory() const { return Kind() == kDirectoryMark; }
};

struct EntryList {
  // Entry n (1..EntryCount) is Slots[n - 1]; slots above EntryCount are never read.
  std::array<EntryText, MAX_ENTRIES> Slots;
  int16_t EntryCount = 0;

  const EntryText& Entry(int n) const { return Slots[static_cast<size_t>(n - 1)]; }
};

// Adds one entry; once the list is full each further entry replaces the last one.
void AddEntry(EntryList& list, std::string_view text);

// Plain byte order over unsigned codes; a text that is the start of another is less.
bool EntryLess(const EntryText& a, const EntryText& b);

// Orders entries 1..EntryCount in place: a diminishing-gap exchange sort.
void SortEntries(EntryList& list);

// Fills the list from the current directory: its subdirectories (after following
// links, "." never and ".." everywhere but the root), then the other names that
// fit the pattern; then sorts it.
void ListDirectory(EntryList& list, std::string_view pattern);

}  // namespace quor
