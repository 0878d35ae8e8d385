// SPDX-License-Identifier: MIT
#include "features/journal/saved_changes.h"

#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <tuple>

#include "core/cp437.h"
#include "core/system_error.h"

namespace quor {
namespace {

// Whether a and b hold the same bytes where both have them (a file may have
// grown or shrunk between two looks); false when they have none in common.
bool SameBytes(const std::vector<uint8_t>& a, const uint8_t* b, size_t count) {
  const size_t n = std::min(a.size(), count);
  return n > 0 && std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b);
}

std::string Hex(uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

}  // namespace

std::vector<RecordFate> FatesOf(const JournalContents& journal, const PageFile& file) {
  const auto& records = journal.Records;
  // A mark knows its record by number and time together; the newest one counts.
  using Made = std::tuple<uint64_t, int64_t, uint32_t>;
  std::map<Made, bool> marked;
  std::map<Made, int64_t> done;  // of ranges
  for (const JournalRecord& m : journal.Marks) {
    const Made made{m.Refers, m.Seconds, m.Nanoseconds};
    if (m.What == JournalRecord::Kind::kRangeDone) {
      done[made] = m.Length;
    } else {
      marked[made] = m.What == JournalRecord::Kind::kWritten;
    }
  }
  std::vector<RecordFate> fates(records.size());
  // From the newest back: the record that looked at the same page next.
  std::map<int64_t, size_t> nextOnPage;
  for (size_t i = records.size(); i-- > 0;) {
    const JournalRecord& r = records[i];
    if (r.IsRange()) {
      if (const auto mark = done.find(Made{r.Sequence, r.Seconds, r.Nanoseconds}); mark != done.end()) {
        fates[i].Done = mark->second;
        fates[i].Written = mark->second > 0;
      }
      continue;
    }
    if (const auto mark = marked.find(Made{r.Sequence, r.Seconds, r.Nanoseconds}); mark != marked.end()) {
      fates[i].Written = mark->second;
      // A record given up after its look holds bytes from before later writes: no look to judge by.
      if (fates[i].Written) nextOnPage[r.Offset] = i;
      continue;
    }
    const auto next = nextOnPage.find(r.Offset);
    const uint8_t* seen = nullptr;
    size_t count = 0;
    Page now{};
    if (next != nextOnPage.end()) {
      seen = records[next->second].Before.data();
      count = records[next->second].Before.size();
    } else if (file.IsOpen()) {
      int got = 0;
      if (file.ReadPage(r.Offset / PAGE_SIZE, now, static_cast<int>(r.After.size()), got) == 0) {
        seen = now.data();
        count = static_cast<size_t>(got);
      }
    }
    // Bytes that are neither (another program wrote since) say nothing against the write.
    fates[i].Written = seen == nullptr || SameBytes(r.After, seen, count) || !SameBytes(r.Before, seen, count);
    nextOnPage[r.Offset] = i;
  }
  std::map<uint64_t, size_t> saves;
  using Kind = JournalRecord::Kind;
  for (size_t i = 0; i < records.size(); ++i) {
    const JournalRecord& r = records[i];
    if (r.What == Kind::kSave || r.What == Kind::kRange) saves[r.Sequence] = i;
    // An undo of a range that a crash cut short undid only part of it: it is made again.
    const bool undid =
        r.What == Kind::kUndo ? fates[i].Written : r.What == Kind::kRangeUndo && fates[i].Done == r.Length;
    if (!undid) continue;
    if (const auto save = saves.find(r.Refers); save != saves.end() && (records[save->second].What == Kind::kRange) ==
                                                                           (r.What == Kind::kRangeUndo)) {
      fates[save->second].UndoneBy = r.Sequence;
    }
  }
  return fates;
}

namespace {

// A block device now holding another disk than its journal's records were
// made on: another size, or a loop device's backing file that is another file.
Refusal AnotherDisk(const SavedChanges& changes) {
  if (!changes.Identity.BlockDevice || changes.Journal.Records.empty()) return std::nullopt;
  const JournalRecord& newest = changes.Journal.Records.back();
  int64_t size = 0;
  if (changes.File.Length(size) == 0 && size != newest.FileSize) {
    return std::to_string(size) + " bytes, its saves were made to one of " + std::to_string(newest.FileSize);
  }
  if (changes.Identity.Inode != 0 && newest.Inode != 0 && changes.Identity.Inode != newest.Inode) {
    return "its backing file is another file than its saves were made to";
  }
  return std::nullopt;
}

}  // namespace

void LoadSavedChanges(const std::string& path, PageFile::Access access, SavedChanges& into) {
  into.OpenError = into.File.Open(path, access);
  into.Identity = IdentityOf(into.File);
  into.Journal = ReadJournal(FileKeyOf(path, into.File));
  // A damaged journal's records say nothing that may be acted on.
  if (!JournalRefusal(path, into)) into.Fates = FatesOf(into.Journal, into.File);
}

bool LoadedForReading(const std::string& path, SavedChanges& changes, std::ostream& err) {
  LoadSavedChanges(path, PageFile::Access::kReadOnly, changes);
  const Refusal refusal = JournalRefusal(path, changes);
  if (refusal) err << *refusal;
  return !refusal;
}

Refusal JournalRefusal(const std::string& path, const SavedChanges& changes) {
  const JournalContents& journal = changes.Journal;
  const std::string of = "quor: the journal of " + PathText(path);
  const std::string where = ": " + PathText(journal.Where) + "\n";
  if (journal.Problem) return of + " cannot be read (" + *journal.Problem + ")" + where;
  if (!journal.Damage.empty()) return of + " is damaged at " + journal.Damage + where;
  if (const Refusal another = AnotherDisk(changes)) {
    return "quor: " + PathText(path) + " now holds another disk (" + *another + "), so its journal is not used.\n";
  }
  return std::nullopt;
}

std::string OpenErrorText(int error) {
  return error == kNotEditableError ? "not a regular file or block device" : SystemErrorText(error);
}

JournalRecord RecordOfWrite(const PageFile& file, const std::string& key, int64_t offset, int64_t fileSize,
                            std::span<const uint8_t> before, std::span<const uint8_t> after) {
  JournalRecord r;
  const FileIdentity id = IdentityOf(file);
  r.Device = id.Device;
  r.Inode = id.Inode;
  r.Path = key;
  r.FileSize = fileSize;
  r.Offset = offset;
  r.Before.assign(before.begin(), before.end());
  r.After.assign(after.begin(), after.end());
  return r;
}

std::string TimeText(const JournalRecord& record) {
  const time_t seconds = static_cast<time_t>(record.Seconds);
  std::tm local{};
  char text[64] = "?";
  if (::localtime_r(&seconds, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string OffsetText(int64_t offset) {
  char text[48];
  std::snprintf(text, sizeof text, "0x%08llX (%lld)", static_cast<unsigned long long>(offset),
                static_cast<long long>(offset));
  return text;
}

std::string ChangeText(int64_t offset, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
  const char* arrow = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? " \u2192 " : " -> ";
  std::string text;
  const size_t count = std::min(from.size(), to.size());
  for (size_t k = 0; k < count;) {
    if (from[k] == to[k]) {
      ++k;
      continue;
    }
    std::string old, now;
    char start[32];
    std::snprintf(start, sizeof start, "0x%llX: ", static_cast<unsigned long long>(offset) + k);
    for (; k < count && from[k] != to[k]; ++k) {
      old += (old.empty() ? "" : " ") + Hex(from[k]);
      now += (now.empty() ? "" : " ") + Hex(to[k]);
    }
    text += (text.empty() ? "" : ", ") + std::string(start) + old + arrow + now;
  }
  return text.empty() ? "no byte changed" : text;
}

std::string RangeChangeText(const JournalRecord& record) {
  char end[32];
  std::snprintf(end, sizeof end, "0x%08llX", static_cast<unsigned long long>(record.Offset + record.Length - 1));
  const std::string label = record.What == JournalRecord::Kind::kRangeUndo ? "undo" : record.Label;
  return std::to_string(record.Length) + " bytes to " + end + ": " + ScreenTextForLocale(ToScreenText(label));
}

bool UndoKept(const JournalRecord& record) {
  if (record.UndoFile.empty()) return true;
  Descriptor fd;
  return !OpenUndoFile(record.UndoFile, fd);
}

std::string PathText(const std::string& path) { return ScreenTextForLocale(ToScreenText(path)); }

}  // namespace quor
