// SPDX-License-Identifier: MIT
// --revert: the saves to undo are all checked first, on the file as the undos
// before them leave it, then each undo is journalled before it is written, as
// a save is, and written only after the last look under the file's write turn.
// A range (a block's fill, copy or read) is undone whole: each byte of its runs
// may hold its old or its new value (a crash may have cut it short), and gets
// the old one.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "core/cp437.h"
#include "core/system_error.h"
#include "pagefile/device_use.h"
#include "pagefile/range_write.h"
#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "features/journal/journalled_write.h"
#include "features/journal/range_frames.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

const std::string kUnchanged = ", so nothing was changed.\n";

// A range's runs, read from its record or its undo file.
struct Runs {
  Descriptor File;
  RangeFrames Frames;
};

// One undo as the checks planned it: a page's bytes before it and after it,
// or a range's runs.
struct Undo {
  const JournalRecord* Save = nullptr;
  int64_t PageNumber = 0;
  int Count = 0;
  int64_t Length = 0;  // the file's, at the check
  Page Before{};
  Page After{};
  std::unique_ptr<Runs> Range;
};

std::string Which(const JournalRecord& save) { return "quor: cannot undo #" + std::to_string(save.Sequence) + ": "; }

std::string Changed(const JournalRecord& save) {
  const std::string what = save.IsRange() ? "the bytes of its range at " : "the bytes at ";
  return what + OffsetText(save.Offset) + " are no longer those it wrote (another program has changed them)";
}

// The newest count saves made in the editor that are not undone yet, newest first.
std::vector<const JournalRecord*> OpenSaves(const SavedChanges& changes, int count) {
  std::vector<const JournalRecord*> saves;
  const auto& records = changes.Journal.Records;
  for (size_t i = records.size(); i-- > 0 && saves.size() < static_cast<size_t>(count);) {
    const auto kind = records[i].What;
    const bool save = kind == JournalRecord::Kind::kSave || kind == JournalRecord::Kind::kRange;
    if (save && !changes.Fates[i].Undone()) saves.push_back(&records[i]);
  }
  return saves;
}

// The bytes from `from` on as the undos planned so far leave them: read from
// the file, then each undo's in the order planned.
void Overlay(const std::vector<Undo>& planned, int64_t from, size_t count, uint8_t* bytes) {
  const int64_t to = from + static_cast<int64_t>(count);
  for (const Undo& undo : planned) {
    if (!undo.Range) {
      const int64_t start = undo.PageNumber * PAGE_SIZE;
      const int64_t begin = std::max(from, start), end = std::min(to, start + undo.Count);
      for (int64_t at = begin; at < end; ++at) bytes[at - from] = undo.After[static_cast<size_t>(at - start)];
      continue;
    }
    const RangeFrames& frames = undo.Range->Frames;
    for (size_t k = frames.FirstEndingAfter(from); k < frames.Runs().size() && frames.Runs()[k].Offset < to; ++k) {
      const FrameRef& run = frames.Runs()[k];
      const int64_t begin = std::max(from, run.Offset), end = std::min(to, run.End());
      frames.Before(run, begin, static_cast<size_t>(end - begin), bytes + (begin - from));
    }
  }
}

// Whether every byte of `now` is the run's old or new value there.
bool OldOrNew(const RangeFrames& frames, const FrameRef& run, int64_t from, std::span<const uint8_t> now,
              std::vector<uint8_t>& old, std::vector<uint8_t>& fresh, int& error) {
  old.resize(now.size());
  fresh.resize(now.size());
  error = frames.Before(run, from, now.size(), old.data());
  if (error == 0) error = frames.After(run, from, now.size(), fresh.data());
  if (error != 0) return false;
  // Whole, either way, as a write that ended leaves it: memcmp is many times
  // faster than the loop over the bytes that a write cut short needs.
  if (std::memcmp(now.data(), old.data(), now.size()) == 0 || std::memcmp(now.data(), fresh.data(), now.size()) == 0) {
    return true;
  }
  for (size_t k = 0; k < now.size(); ++k) {
    if (now[k] != old[k] && now[k] != fresh[k]) return false;
  }
  return true;
}

// The undo of a range as the range writer's source: each byte of its runs
// gets its old value, if it holds its old or its new one; any other stops it.
class UndoSource : public RangeSource {
 public:
  explicit UndoSource(const RangeFrames& frames) : frames_(frames) {}
  SourceRead NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const override {
    std::copy(now.begin(), now.end(), out.begin());
    const int64_t to = at + static_cast<int64_t>(now.size());
    const auto& runs = frames_.Runs();
    for (size_t k = frames_.FirstEndingAfter(at); k < runs.size() && runs[k].Offset < to; ++k) {
      const int64_t begin = std::max(at, runs[k].Offset), end = std::min(to, runs[k].End());
      const auto part = now.subspan(static_cast<size_t>(begin - at), static_cast<size_t>(end - begin));
      int error = 0;
      if (!OldOrNew(frames_, runs[k], begin, part, old_, fresh_, error)) {
        return error != 0 ? SourceRead{error, "read of its undo file"} : SourceRead{kSourceChanged};
      }
      std::copy(old_.begin(), old_.end(), out.begin() + (begin - at));
    }
    return {};
  }

 private:
  const RangeFrames& frames_;
  mutable std::vector<uint8_t> old_, fresh_;
};

// The stretch the runs cover: all the undo writes.
ByteRange Covered(const RangeFrames& frames, const JournalRecord& save) {
  const auto& runs = frames.Runs();
  if (runs.empty()) return {save.Offset, 0};
  return {runs.front().Offset, runs.back().End() - runs.front().Offset};
}

Refusal PlanRange(const std::string& path, const SavedChanges& changes, const JournalRecord& save,
                  const std::vector<Undo>& planned, Undo& undo) {
  const std::string which = Which(save);
  if ((save.Flags & JournalRecord::kNoUndo) != 0) {
    return which + "it was written without keeping its bytes from before" + kUnchanged;
  }
  undo.Range = std::make_unique<Runs>();
  if (!save.UndoFile.empty()) {
    if (const Refusal problem = OpenUndoFile(save.UndoFile, undo.Range->File)) {
      return which + "its bytes from before are no longer kept (" + *problem + ")" + kUnchanged;
    }
  }
  if (const Refusal damage = undo.Range->Frames.Load(save, undo.Range->File.Get())) {
    return which + "its undo file is damaged (" + *damage + ")" + kUnchanged;
  }
  const ByteRange covered = Covered(undo.Range->Frames, save);
  int64_t length = 0;
  bool atPath = false;
  if (const int error = changes.File.Length(length); error != 0) {
    return which + "length of the file: " + SystemErrorText(error) + kUnchanged;
  }
  if (length < covered.Offset + covered.Length) return which + "the file no longer covers the range" + kUnchanged;
  if (const int error = changes.File.IsAt(path, atPath); error != 0 || !atPath) {
    return which + "the file is no longer at its path" + kUnchanged;
  }
  undo.Length = length;
  std::vector<uint8_t> now, old, fresh;
  for (const FrameRef& run : undo.Range->Frames.Runs()) {
    now.resize(run.Count);
    if (const int error = ReadBytesAt(changes.File, run.Offset, {now.data(), run.Count}); error != 0) {
      return which + RangePlace("read", run.Offset) + ": " + SystemErrorText(error) + kUnchanged;
    }
    Overlay(planned, run.Offset, run.Count, now.data());
    int error = 0;
    if (!OldOrNew(undo.Range->Frames, run, run.Offset, now, old, fresh, error)) {
      if (error != 0) return which + "its undo file cannot be read: " + SystemErrorText(error) + kUnchanged;
      return which + Changed(save) + kUnchanged;
    }
  }
  return std::nullopt;
}

Refusal PlanPage(const std::string& path, const SavedChanges& changes, const JournalRecord& save,
                 const std::vector<Undo>& planned, Undo& undo) {
  const std::string which = Which(save);
  undo.PageNumber = save.Offset / PAGE_SIZE;
  undo.Count = static_cast<int>(save.After.size());
  Page onDisk{};
  const PageLook look = LookBeforeWrite(changes.File, path, undo.PageNumber, undo.Count, onDisk);
  if (look.Error != 0) return which + look.Place + ": " + SystemErrorText(look.Error) + kUnchanged;
  if (look.What == PageLook::Found::kShrunk) return which + "the file no longer covers the page" + kUnchanged;
  if (look.What == PageLook::Found::kGone) return which + "the file is no longer at its path" + kUnchanged;
  Overlay(planned, save.Offset, static_cast<size_t>(undo.Count), onDisk.data());
  if (!std::equal(save.After.begin(), save.After.end(), onDisk.begin())) return which + Changed(save) + kUnchanged;
  undo.Length = look.Length;
  undo.Before = onDisk;
  std::copy(save.Before.begin(), save.Before.end(), onDisk.begin());
  undo.After = onDisk;
  return std::nullopt;
}

// Plans the undo of every save, newest first, on the file as the undos before
// it leave it; refuses with why one of them cannot be undone.
Refusal Plan(const std::string& path, const SavedChanges& changes, const std::vector<const JournalRecord*>& saves,
             std::vector<Undo>& plan) {
  for (const JournalRecord* save : saves) {
    // A file put in its place, even with the same bytes, is not the one that was saved.
    const FileIdentity& now = changes.Identity;
    if (!now.BlockDevice && (save->Device != now.Device || save->Inode != now.Inode)) {
      return Which(*save) + PathText(path) +
             " is not the file it was saved to (another file, or a copy, took its place)" + kUnchanged;
    }
    Undo undo;
    undo.Save = save;
    const Refusal why =
        save->IsRange() ? PlanRange(path, changes, *save, plan, undo) : PlanPage(path, changes, *save, plan, undo);
    if (why) return why;
    plan.push_back(std::move(undo));
  }
  return std::nullopt;
}

// Why a write made nothing of an undo, or only part of it.
Refusal NotWritten(const JournalRecord& save, const WriteResult& done, const std::string& unchanged) {
  const std::string which = Which(save);
  using Outcome = WriteResult::Outcome;
  const bool part = done.Done > 0;
  const std::string end = part ? "; --revert again finishes it.\n" : unchanged;
  switch (done.What) {
    case Outcome::kWritten: return std::nullopt;
    case Outcome::kChanged: return which + Changed(save) + end;
    case Outcome::kShrunk: return which + "the file no longer covers what it wrote" + end;
    case Outcome::kGone: return which + "the file is no longer at its path" + end;
    case Outcome::kStopped: return which + done.Why + end;
    case Outcome::kFailed:
      return which + done.Place + ": " + SystemErrorText(done.Error) + (done.OldBytesBack && !part ? unchanged : ".\n");
  }
  return std::nullopt;
}

// Records and writes one planned undo; refuses with why it was not made.
Refusal Write(const std::string& path, const SavedChanges& changes, const Undo& undo, bool first,
              std::ostream& out) {
  const JournalRecord& save = *undo.Save;
  const std::string unchanged = first ? kUnchanged : ", so nothing more was changed.\n";
  const auto count = static_cast<size_t>(undo.Count);
  const bool range = undo.Range != nullptr;
  JournalRecord record =
      range ? RecordOfWrite(changes.File, save.Path, save.Offset, undo.Length, {}, {})
            : RecordOfWrite(changes.File, save.Path, undo.PageNumber * PAGE_SIZE, undo.Length,
                            std::span(undo.Before.data(), count), std::span(undo.After.data(), count));
  record.What = range ? JournalRecord::Kind::kRangeUndo : JournalRecord::Kind::kUndo;
  record.Refers = save.Sequence;
  record.Length = range ? save.Length : 0;
  if (const Refusal problem = AppendRecord(record)) {
    return Which(save) + "no journal can be kept (" + *problem + ")" + unchanged;
  }
  WriteResult done;
  if (range) {
    const UndoSource source(undo.Range->Frames);
    // Runs far apart (a patch's) are written each with its neighbours, not with all between.
    const ByteRange covered = Covered(undo.Range->Frames, save);
    std::vector<ByteRange> runs;
    for (const FrameRef& run : undo.Range->Frames.Runs()) runs.push_back({run.Offset, run.End() - run.Offset});
    for (const ByteRange& stretch : JoinNear(runs)) {
      done = WriteRange(changes.File, path, stretch, source, nullptr, {});
      done.Done += stretch.Offset - covered.Offset;
      if (done.What != WriteResult::Outcome::kWritten) break;
    }
    JournalRecord mark = RangeMarkOf(record, done.What == WriteResult::Outcome::kWritten ? save.Length : done.Done);
    AppendRecord(mark);  // evidence only: an undo without it is made again
  } else {
    done = WriteAfterRecord(changes.File, path, undo.PageNumber, undo.Count, undo.Before, undo.After, record);
  }
  if (Refusal why = NotWritten(save, done, unchanged)) return why;
  out << "Undid #" << save.Sequence << " of " << TimeText(save) << " at " << OffsetText(save.Offset) << ": "
      << (range ? RangeChangeText(save) : ChangeText(save.Offset, save.After, save.Before)) << " (journalled as #"
      << record.Sequence << ")\n";
  return std::nullopt;
}

std::string Saves(size_t count) { return std::to_string(count) + (count == 1 ? " save" : " saves"); }

}  // namespace

int RevertSaves(const std::string& path, int count, std::ostream& out, std::ostream& err, bool force) {
  SavedChanges changes;
  LoadSavedChanges(path, PageFile::Access::kReadWrite, changes);
  const auto refused = [&err](const std::string& why) {
    err << why;
    return 1;
  };
  if (const Refusal refusal = JournalRefusal(path, changes)) return refused(*refusal);
  if (!changes.Journal.Found) return refused("quor: " + PathText(path) + " has no journal: no save to undo.\n");
  const std::vector<const JournalRecord*> saves = OpenSaves(changes, count);
  if (saves.empty()) return refused("quor: no save of " + PathText(path) + " is left to undo.\n");
  // All or nothing: fewer saves than asked for is no partial undo.
  if (saves.size() < static_cast<size_t>(count)) {
    return refused("quor: only " + Saves(saves.size()) + " of " + PathText(path) +
                   (saves.size() == 1 ? " is" : " are") + " left to undo, not " + std::to_string(count) + kUnchanged);
  }
  if (changes.OpenError != 0) {
    return refused(Which(*saves.front()) + "cannot open " + PathText(path) + ": " + OpenErrorText(changes.OpenError) +
                   ".\n");
  }
  if (!force) {
    if (const Refusal use = DeviceInUse(changes.File)) {
      return refused(Which(*saves.front()) + ScreenTextForLocale(ToScreenText(*use)) + " (--force writes anyway)" +
                     kUnchanged);
    }
  }
  // The checks below must read the device's bytes, not a cache older than them.
  if (const int error = DropDeviceCache(changes.File); error != 0) {
    return refused(Which(*saves.front()) + "flush of the device's cache: " + SystemErrorText(error) + kUnchanged);
  }
  std::vector<Undo> plan;
  if (const Refusal why = Plan(path, changes, saves, plan)) return refused(*why);
  for (size_t k = 0; k < plan.size(); ++k) {
    if (const Refusal why = Write(path, changes, plan[k], k == 0, out)) return refused(*why);
  }
  return 0;
}

}  // namespace quor
