// SPDX-License-Identifier: MIT
#pragma once
// The journal as the page model hears of it: the file's journal is found when
// it is opened, and every write is recorded, durably, before it is made, and
// marked written or not after it.
#include <optional>
#include <string>

#include "core/feature.h"
#include "features/journal/journal_record.h"

namespace quor {

class Journal : public Feature {
 public:
  void FileOpened(Editor& ed, const std::string& name) override;
  WriteVerdict BeforeWrite(Editor& ed, const FileWrite& write) override;
  void AfterWrite(Editor& ed, const FileWrite& write, const WriteResult& result) override;

  bool Off = false;  // --no-journal: the saves of this run are not recorded

 private:
  std::string key_;  // whose journal the saves go to: the file's, whatever name it was opened by
  std::optional<JournalRecord> pending_;  // the durable record of the write being made
  bool agreedWithout_ = false;            // the user said Y to a write without one
};

}  // namespace quor
