// SPDX-License-Identifier: MIT
#include "chooser/entry_list.h"

#include <algorithm>
#include <string>

#include "chooser/directory_reader.h"

namespace quor {

EntryText EntryList::Entry(int64_t n) const { return {TextOf(slots_[static_cast<size_t>(n - 1)])}; }

void EntryList::Clear() {
  bytes_.clear();
  slots_.clear();
}

void EntryList::AddEntry(std::string_view text) {
  slots_.push_back({bytes_.size(), static_cast<uint32_t>(text.size())});
  bytes_.append(text);
}

void EntryList::SortEntries() {
  // string_view compares through char_traits<char>, which orders bytes as unsigned.
  std::sort(slots_.begin(), slots_.end(),
            [this](const Slot& a, const Slot& b) { return TextOf(a) < TextOf(b); });
}

void ListDirectory(EntryList& list, std::string_view pattern) {
  list.Clear();
  const std::string filePattern(pattern);
  std::string text;
  // Every entry is kept and the list is sorted afterwards, so one walk over the
  // directory serves for the directories and the files alike.
  ReadCurrentDirectory([&](const char* name, bool isDirectory) {
    if (!isDirectory && !MatchesPattern(filePattern, name)) return;
    text.assign(1, isDirectory ? kDirectoryMark : kFileMark).append(name);
    list.AddEntry(text);
  });
  list.SortEntries();
}

}  // namespace quor
