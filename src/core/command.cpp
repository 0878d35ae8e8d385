// SPDX-License-Identifier: MIT
#include "core/command.h"

#include <algorithm>
#include <utility>

namespace quor {
namespace {

// The summary's item order: by scan code for the function keys, which is F1 .. F10.
int KeyOrder(const PcKey& key) { return key.Code == kKeyExtended ? key.Scan : 256 + key.Code; }

}  // namespace

char SecondKeyOf(PcKey key) {
  if (key.Code == kKeyExtended) return 0;
  if (IsCtrlLetter(key.Code)) return LetterOfCtrlKey(key.Code);
  if (key.Code >= 'a' && key.Code <= 'z') return static_cast<char>(key.Code - 'a' + 'A');
  if ((key.Code >= 'A' && key.Code <= 'Z') || (key.Code >= '0' && key.Code <= '9')) return static_cast<char>(key.Code);
  return 0;
}

void CommandTable::Add(std::vector<Command> rows, const std::vector<std::string_view>& helpLines) {
  for (Command& row : rows) rows_.push_back(std::move(row));
  helpLines_.insert(helpLines_.end(), helpLines.begin(), helpLines.end());
}

const Command* CommandTable::Find(PcKey key) const {
  using Kind = CommandKey::Kind;
  const bool typed = key.Code >= kKeySpace;
  for (const Command& row : rows_) {
    const Kind kind = row.Key.What;
    if ((kind == Kind::kKey || kind == Kind::kPrefix) && row.Key.Key == key) return &row;
    if (kind == Kind::kTyped && typed) return &row;
  }
  return nullptr;
}

const Command* CommandTable::FindAfter(PcKey prefix, char second) const {
  for (const Command& row : rows_) {
    if (row.Key.What == CommandKey::Kind::kAfterPrefix && row.Key.Key == prefix && row.Key.Second == second) {
      return &row;
    }
  }
  return nullptr;
}

std::string CommandTable::ChoicesAfter(PcKey prefix, size_t width) const {
  std::string label;
  std::vector<std::string_view> choices;
  for (const Command& row : rows_) {
    // One choice may stand for several rows ("0-9 marker"): the others name none.
    if (row.Key.Key != prefix || row.Summary.empty()) continue;
    if (row.Key.What == CommandKey::Kind::kPrefix && label.empty()) label = row.Summary;
    if (row.Key.What == CommandKey::Kind::kAfterPrefix) choices.push_back(row.Summary);
  }
  // Two blanks between the choices as between the summary's items; one where
  // the line would not fit otherwise, since a choice cut off is lost to the user.
  std::string line;
  for (const std::string_view gap : {"  ", " "}) {
    line = label;
    for (size_t k = 0; k < choices.size(); ++k) line += std::string(k == 0 ? " " : gap) + std::string(choices[k]);
    if (line.size() <= width) break;
  }
  return line;
}

std::string CommandTable::KeySummary(bool viewOnly) const {
  std::vector<const Command*> items;
  for (const Command& row : rows_) {
    if (row.Key.What != CommandKey::Kind::kKey || row.Summary.empty()) continue;
    if (viewOnly && (row.Needs & kNeedsWritableFile) != 0) continue;
    items.push_back(&row);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const Command* a, const Command* b) { return KeyOrder(a->Key.Key) < KeyOrder(b->Key.Key); });
  std::string summary;
  for (const Command* row : items) summary += (summary.empty() ? "" : "  ") + std::string(row->Summary);
  return summary;
}

}  // namespace quor
