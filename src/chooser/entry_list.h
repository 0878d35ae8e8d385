// SPDX-License-Identifier: MIT
#pragma once
// The chooser's list of one directory: subdirectories first, then the files that
// fit the pattern, in byte order. It holds every entry, however many there are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

constexpr char kDirectoryMark = 'D';
constexpr char kFileMark = 'F';

// One entry: the kind mark ("D" or "F") followed by the name as the system reports it.
struct EntryText {
  std::string_view Text;

  std::string_view View() const { return Text; }
  char Kind() const { return Text.empty() ? '\0' : Text.front(); }
  std::string_view Name() const { return Text.substr(Text.empty() ? 0 : 1); }
  bool IsDirectory() const { return Kind() == kDirectoryMark; }
};

class EntryList {
 public:
  int64_t EntryCount() const { return static_cast<int64_t>(slots_.size()); }
  // Entry n, 1..EntryCount; valid until the list changes.
  EntryText Entry(int64_t n) const;

  void Clear();
  void AddEntry(std::string_view text);
  // Plain byte order over unsigned codes; a text that is the start of another is less.
  void SortEntries();

 private:
  // The texts lie end to end in one buffer, which keeps a directory of a few
  // hundred thousand names to a few bytes of overhead each.
  struct Slot {
    uint64_t Offset = 0;
    uint32_t Length = 0;
  };
  std::string_view TextOf(const Slot& slot) const { return {bytes_.data() + slot.Offset, slot.Length}; }

  std::string bytes_;
  std::vector<Slot> slots_;
};

// Fills the list from the current directory: its subdirectories (after following
// links, "." never and ".." everywhere but the root), then the other names that
// fit the pattern; then sorts it.
void ListDirectory(EntryList& list, std::string_view pattern);

}  // namespace quor
