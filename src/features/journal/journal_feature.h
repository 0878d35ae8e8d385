// SPDX-License-Identifier: MIT
#pragma once
// The journal as the page model hears of it: the file's journal is found when
// it is opened, and every write is recorded, durably, before it is made, and
// marked written or not after it. A range write is one entry, whose runs are
// kept as they come, each durable before it is written.
#include <cstdint>
#include <optional>
#include <string>

#include "core/feature.h"
#include "features/journal/journal_record.h"
#include "features/journal/range_entry.h"

namespace quor {

// What the undo files kept for one file may take together by default.
inline constexpr int64_t kDefaultUndoLimit = int64_t{1} << 30;

class Journal : public Feature {
 public:
  void FileOpened(Editor& ed, const std::string& name) override;
  WriteVerdict BeforeWrite(Editor& ed, const FileWrite& write) override;
  void AfterWrite(Editor& ed, const FileWrite& write, const WriteResult& result) override;
  Refusal KeepFrame(Editor& ed, const FileWrite& write, const WriteFrame& frame) override;
  Refusal FramesDurable(Editor& ed, const FileWrite& write) override;
  bool KeepsFrames(const Editor& ed, const FileWrite& write) const override;

  bool Off = false;  // --no-journal: the saves of this run are not recorded
  // --journal-limit: the most the undos of range writes may take for one file.
  int64_t UndoLimit = kDefaultUndoLimit;

 private:
  WriteVerdict BeforeRangeWrite(Editor& ed, const FileWrite& write);
  // Where no journal can be kept the user decides, once for the write.
  WriteVerdict WithoutJournal(Editor& ed, const std::string& problem);

  std::string key_;  // whose journal the saves go to: the file's, whatever name it was opened by
  std::optional<JournalRecord> pending_;  // the durable record of the write being made
  std::optional<RangeEntry> range_;       // the entry of the range write being made
  bool agreedWithout_ = false;            // the user said Y to a write without one
  bool agreedWithoutUndo_ = false;        // the user said Y to a range write that cannot be undone
};

}  // namespace quor
