#include "chooser/entry_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "chooser/directory_reader.h"

namespace quor {

void AddEntry(EntryList& list, std::string_view text) {
  if (list.EntryCount < MAX_ENTRIES) ++list.EntryCount;
  EntryText& slot = list.Slots[static_cast<size_t>(list.EntryCount - 1)];
  const size_t length = std::min(text.size(), static_cast<size_t>(kMaxEntryText));
  std::memcpy(slot.Text, text.data(), length);
  slot.Length = static_cast<uint16_t>(length);
}

bool EntryLess(const EntryText& a, const EntryText& b) {
  const size_t common = std::min(a.Length, b.Length);
  const int order = std::memcmp(a.Text, b.Text, common);  // memcmp compares unsigned bytes
  if (order != 0) return order < 0;
  return a.Length < b.Length;
}

void SortEntries(EntryList& list) {
  const int count = list.EntryCount;
  int gap = 1;
  while (gap < count) gap *= 2;
  while (gap > 1) {
    gap /= 2;
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      for (int i = 1; i <= count - gap; ++i) {
        EntryText& low = list.Slots[static_cast<size_t>(i - 1)];
        EntryText& high = list.Slots[static_cast<size_t>(i + gap - 1)];
        if (EntryLess(high, low)) {
          std::swap(low, high);
          exchanged = true;
        }
      }
    }
  }
}

void ListDirectory(EntryList& list, std::string_view pattern) {
  list.EntryCount = 0;
  DirectoryReader reader;
  reader.ReadCurrent();
  const std::string filePattern(pattern);
  std::string text;
  for (const auto& found : reader.Names()) {
    if (!found.IsDirectory || found.Name == "." || (found.Name == ".." && reader.AtRoot())) continue;
    text.assign(1, kDirectoryMark).append(found.Name);
    AddEntry(list, text);
  }
  for (const auto& found : reader.Names()) {
    if (found.IsDirectory || !MatchesPattern(filePattern, found.Name)) continue;
    text.assign(1, kFileMark).append(found.Name);
    AddEntry(list, text);
  }
  SortEntries(list);
}

}  // namespace quor
