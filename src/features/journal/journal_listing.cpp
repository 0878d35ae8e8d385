// SPDX-License-Identifier: MIT
// --history and --patch: the journal read, nothing written.
#include <cstdio>
#include <map>
#include <utility>

#include "features/journal/journal_commands.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

std::string Marks(const JournalRecord& r, const RecordFate& fate) {
  std::string marks;
  if (r.What == JournalRecord::Kind::kUndo) marks += "  [undoes #" + std::to_string(r.Refers) + "]";
  if (!fate.Written) {
    marks += "  [not written]";
  } else if (fate.UndoneBy != 0) {
    marks += "  [undone by #" + std::to_string(fate.UndoneBy) + "]";
  }
  return marks;
}

// Lines of xxd's form ("00000102: 4142 43"), at most 16 bytes each; a line
// begins wherever the changed bytes are not next to one another.
class PatchLines {
 public:
  explicit PatchLines(std::ostream& out) : out_(out) {}
  ~PatchLines() { End(); }
  PatchLines(const PatchLines&) = delete;
  PatchLines& operator=(const PatchLines&) = delete;

  void Add(int64_t offset, uint8_t byte) {
    if (count_ == 16 || (count_ > 0 && offset != next_)) End();
    char text[32];
    if (count_ == 0) {
      std::snprintf(text, sizeof text, "%08llx:", static_cast<unsigned long long>(offset));
      line_ = text;
    }
    std::snprintf(text, sizeof text, "%s%02x", count_ % 2 == 0 ? " " : "", byte);
    line_ += text;
    ++count_;
    next_ = offset + 1;
  }

 private:
  void End() {
    if (count_ > 0) out_ << line_ << "\n";
    count_ = 0;
  }

  std::ostream& out_;
  std::string line_;
  int count_ = 0;
  int64_t next_ = 0;
};

// The journal, and the file for reading; false, with err told why, when the
// journal cannot be used.
bool Loaded(const std::string& path, SavedChanges& changes, std::ostream& err) {
  LoadSavedChanges(path, PageFile::Access::kReadOnly, changes);
  const Refusal refusal = JournalRefusal(path, changes);
  if (refusal) err << *refusal;
  return !refusal;
}

}  // namespace

int PrintHistory(const std::string& path, std::ostream& out, std::ostream& err) {
  SavedChanges changes;
  if (!Loaded(path, changes, err)) return 1;
  const JournalContents& journal = changes.Journal;
  if (journal.Records.empty()) {
    // Saves may have been made without one: no word claims that none were.
    out << "No saves of " << PathText(path) << " are recorded (saves made without a journal are not listed).\n";
    return 0;
  }
  out << "Saved changes to " << PathText(path) << ", newest first:\n";
  for (size_t i = journal.Records.size(); i-- > 0;) {
    const JournalRecord& r = journal.Records[i];
    out << "#" << r.Sequence << "  " << TimeText(r) << "  " << OffsetText(r.Offset) << "  "
        << ChangeText(r.Offset, r.Before, r.After) << Marks(r, changes.Fates[i]) << "\n";
  }
  if (changes.OpenError != 0) {
    out << "(" << PathText(path) << " cannot be read now (" << OpenErrorText(changes.OpenError)
        << "), so a write that did not happen may not be marked.)\n";
  }
  if (journal.DamagedBytes != 0) {
    out << "(" << journal.DamagedBytes << " damaged bytes of the journal were passed over.)\n";
  }
  return 0;
}

int PrintPatch(const std::string& path, std::ostream& out, std::ostream& err) {
  SavedChanges changes;
  if (!Loaded(path, changes, err)) return 1;
  const JournalContents& journal = changes.Journal;
  if (journal.Records.empty()) {
    err << "quor: " << PathText(path) << " has no journal: the patch is empty.\n";
    return 0;
  }
  // Each byte's first loaded value and the last one written over it.
  std::map<int64_t, std::pair<uint8_t, uint8_t>> net;
  for (size_t i = 0; i < journal.Records.size(); ++i) {
    if (!changes.Fates[i].Written) continue;
    const JournalRecord& r = journal.Records[i];
    for (size_t k = 0; k < r.After.size(); ++k) {
      const auto [at, fresh] = net.try_emplace(r.Offset + static_cast<int64_t>(k), r.Before[k], r.After[k]);
      if (!fresh) at->second.second = r.After[k];
    }
  }
  PatchLines lines(out);
  for (const auto& [offset, values] : net) {
    if (values.first != values.second) lines.Add(offset, values.second);
  }
  return 0;
}

}  // namespace quor
