// SPDX-License-Identifier: MIT
// --history: the journal read, nothing written.
#include "features/journal/journal_commands.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

// What became of a range, beyond being written whole.
std::string RangeMarks(const JournalRecord& r, const RecordFate& fate) {
  // The marks add up: a range with 4096 of 10000 bytes done that entry 7 undid gets "[stopped
  // after 4096 bytes]" and "[undone by #7]".
  std::string marks;
  if (r.What == JournalRecord::Kind::kRangeUndo) marks += "  [undoes #" + std::to_string(r.Refers) + "]";
  if ((r.Flags & JournalRecord::kNoUndo) != 0) {
    // Tested first, so that a range recorded without an undo is not said to have lost it.
    marks += "  [cannot be undone]";
  } else if (r.What == JournalRecord::Kind::kRange && !UndoKept(r)) {
    marks += "  [its undo is no longer kept]";
  }
  // A negative Done is no byte count and would also pass the last test, so it is taken first. Done
  // equal to Length adds no mark.
  if (fate.Done < 0) {
    marks += "  [cut short]";
  } else if (fate.Done == 0) {
    marks += "  [not written]";
  } else if (fate.Done < r.Length) {
    marks += "  [stopped after " + std::to_string(fate.Done) + " bytes]";
  }
  if (fate.UndoneBy != 0) marks += "  [undone by #" + std::to_string(fate.UndoneBy) + "]";
  return marks;
}

std::string Marks(const JournalRecord& r, const RecordFate& fate) {
  if (r.IsRange()) return RangeMarks(r, fate);
  std::string marks;
  if (r.What == JournalRecord::Kind::kUndo) marks += "  [undoes #" + std::to_string(r.Refers) + "]";
  // Here the two marks shut each other out, while a range can carry both.
  if (!fate.Written) {
    marks += "  [not written]";
  } else if (fate.UndoneBy != 0) {
    marks += "  [undone by #" + std::to_string(fate.UndoneBy) + "]";
  }
  return marks;
}

}  // namespace

int PrintHistory(const std::string& path, std::ostream& out, std::ostream& err) {
  SavedChanges changes;
  if (!LoadedForReading(path, changes, err)) return 1;
  const JournalContents& journal = changes.Journal;
  if (journal.Records.empty()) {
    // Saves may have been made without one: no word claims that none were.
    out << "No saves of " << PathText(path) << " are recorded (saves made without a journal are not listed).\n";
    return 0;
  }
  out << "Saved changes to " << PathText(path) << ", newest first:\n";
  // The test comes before the decrement, so three records are visited as 2, 1, 0 and the unsigned
  // index does not wrap inside the loop.
  for (size_t i = journal.Records.size(); i-- > 0;) {
    // Fates is read at the same index further down, so it must hold one fate for each record, in
    // the same order.
    const JournalRecord& r = journal.Records[i];
    out << "#" << r.Sequence << "  " << TimeText(r) << "  " << OffsetText(r.Offset) << "  "
        << (r.IsRange() ? RangeChangeText(r) : ChangeText(r.Offset, r.Before, r.After)) << Marks(r, changes.Fates[i])
        << "\n";
  }
  // The lines above come from the journal, so a file that cannot be opened adds only this note,
  // and the exit code stays 0.
  if (changes.OpenError != 0) {
    out << "(" << PathText(path) << " cannot be read now (" << OpenErrorText(changes.OpenError)
        << "), so a write that did not happen may not be marked.)\n";
  }
  if (journal.DamagedBytes != 0) {
    out << "(" << journal.DamagedBytes << " damaged bytes of the journal were passed over.)\n";
  }
  return 0;
}

}  // namespace quor
