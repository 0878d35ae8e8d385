// SPDX-License-Identifier: MIT
#include "journal/saved_changes.h"

#include <langinfo.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "console/cp437.h"

namespace quor {
namespace {

// Whether a and b hold the same bytes where both have them (a file may have
// grown or shrunk between two looks); false when they have none in common.
bool SameBytes(const std::vector<uint8_t>& a, const uint8_t* b, size_t count) {
  // Comparing only the shared length lets a short read at the end of the file still count as a
  // match.
  const size_t n = std::min(a.size(), count);
  return n > 0 && std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b);
}

std::string Hex(uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

}  // namespace

// Judges each record by what was seen on its page afterwards, then ties undos to their saves. With
// Before 41 and After 42, a later 42 means written, 41 means not written, and 43 counts as
// written. With nothing to look at, the write is taken as done.
std::vector<RecordFate> FatesOf(const std::vector<JournalRecord>& records, const PageFile& file) {
  std::vector<RecordFate> fates(records.size());
  // From the newest back: the record that looked at the same page next.
  std::map<int64_t, size_t> nextOnPage;
  // Going backwards, the map holds the nearest later record for each offset when a record is
  // reached.
  for (size_t i = records.size(); i-- > 0;) {
    const JournalRecord& r = records[i];
    const auto next = nextOnPage.find(r.Offset);
    const uint8_t* seen = nullptr;
    size_t count = 0;
    Page now{};
    // The next record's Before shows the page as it was between the two writes, which today's file
    // can no longer tell. The file is read only for the newest record at an offset.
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
  // This pass runs forwards, so an undo finds only saves that stand before it. An undo that never
  // reached the disk leaves its save as it was.
  std::map<uint64_t, size_t> saves;
  for (size_t i = 0; i < records.size(); ++i) {
    const JournalRecord& r = records[i];
    if (r.What == JournalRecord::Kind::kSave) saves[r.Sequence] = i;
    if (r.What != JournalRecord::Kind::kUndo || !fates[i].Written) continue;
    if (const auto save = saves.find(r.Undoes); save != saves.end()) fates[save->second].UndoneBy = r.Sequence;
  }
  return fates;
}

// The fates come last because they need both the records and the open file. A failed open does not
// stop the load: OpenError keeps the reason, and the newest record of each page then counts as
// written.
void LoadSavedChanges(const std::string& path, PageFile::Access access, SavedChanges& into) {
  into.Journal = ReadJournal(path);
  into.OpenError = into.File.Open(path, access);
  into.Fates = FatesOf(into.Journal.Records, into.File);
}

std::string JournalProblemText(const std::string& path, const JournalContents& journal) {
  return "quor: the journal of " + PathText(path) + " cannot be read (" + journal.Problem + "): " +
         PathText(journal.Where) + "\n";
}

std::string OpenErrorText(int error) {
  // kNotEditableError is no system error number, so strerror has no text for it.
  return error == kNotEditableError ? "not a regular file or block device" : std::strerror(error);
}

// Leaves What, Sequence and the time at their defaults; an undo must set What and Undoes itself.
// Both pages must hold at least count bytes.
JournalRecord RecordOfWrite(const PageFile& file, const std::string& path, int64_t page, int64_t fileSize,
                            const Page& before, const Page& after, int count) {
  JournalRecord r;
  struct stat info;
  // Asks the open descriptor, not the path, so the identity is that of the file being written. If
  // fstat fails, Device and Inode stay 0.
  if (::fstat(file.Descriptor(), &info) == 0) {
    r.Device = info.st_dev;
    r.Inode = info.st_ino;
  }
  r.Path = path;
  r.FileSize = fileSize;
  r.Offset = page * PAGE_SIZE;
  r.Before.assign(before.begin(), before.begin() + count);
  r.After.assign(after.begin(), after.begin() + count);
  return r;
}

std::string TimeText(const JournalRecord& record) {
  const time_t seconds = static_cast<time_t>(record.Seconds);
  std::tm local{};
  // The question mark remains when the time cannot be converted.
  char text[64] = "?";
  if (::localtime_r(&seconds, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string OffsetText(int64_t offset) {
  char text[48];
  // Offset 512 gives 0x00000200 (512); larger offsets simply take more than eight digits.
  std::snprintf(text, sizeof text, "0x%08llX (%lld)", static_cast<unsigned long long>(offset),
                static_cast<long long>(offset));
  return text;
}

std::string ChangeText(int64_t offset, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
  const char* arrow = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? " \u2192 " : " -> ";
  std::string text;
  const size_t count = std::min(from.size(), to.size());
  // Neighbouring changed bytes form one run, headed by the offset of its first byte. From 41 42 43
  // to 41 58 59 at offset 0x200 gives 0x201: 42 43, the arrow, then 58 59. Equal bytes end a run,
  // and the next one follows after a comma.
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

std::string PathText(const std::string& path) { return ScreenTextForLocale(ToScreenText(path)); }

}  // namespace quor
