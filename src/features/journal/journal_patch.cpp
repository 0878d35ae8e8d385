// SPDX-License-Identifier: MIT
// --patch: the net change the journal records, as lines that `xxd -r` applies,
// or as an IPS or BPS patch. Each byte's first value from before and the last
// one written over it are found a stretch of the file at a time: every
// record's bytes are read where they are kept (the record, or a range's undo
// file), and xxd lines go out as they come.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <utility>
#include <vector>

#include "checksum/zlib_library.h"
#include "core/system_error.h"
#include "patchfile/bps_patch.h"
#include "patchfile/ips_patch.h"
#include "patchfile/xxd_lines.h"
#include "pagefile/range_write.h"
#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "features/journal/range_frames.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

// The net change as runs of changed bytes, each byte's first value from
// before and last one written. Xxd lines go out as the runs come, a stretch
// at a time: a run's lines are cut at 16 bytes from its start, so a part of
// it whole lines long can go before the rest. IPS reaches 16 MiB at most and
// BPS needs the whole change for its checksums: their runs are held.
class ChangeSink {
 public:
  ChangeSink(PatchKind form, std::ostream& out) : form_(form), out_(out) {}

  // A byte whose value from before is not known (a fill kept without its
  // bytes from before) counts as changed.
  void Add(int64_t offset, std::optional<uint8_t> before, uint8_t after) {
    // One byte past what IPS addresses is enough for its refusal; the rest need not be held.
    if (form_ == PatchKind::kIps && pastIps_) return;
    pastIps_ = offset >= kIpsReach;
    if (!runs_.empty() && runs_.back().Offset + static_cast<int64_t>(runs_.back().New.size()) == offset) {
      runs_.back().Old.push_back(before.value_or(static_cast<uint8_t>(~after)));
      runs_.back().New.push_back(after);
    } else {
      runs_.push_back({offset, {before.value_or(static_cast<uint8_t>(~after))}, {after}});
    }
    unknownBefore_ = unknownBefore_ || !before;
    if (form_ == PatchKind::kXxd && ++held_ >= kHeld) FlushWholeLines();
  }

  // The patch's end, of a file of `length` bytes that file reads (as it is
  // now); the reason where this form cannot hold the change.
  Refusal Finish(const PageFile& file, int64_t length) {
    switch (form_) {
      case PatchKind::kXxd: return Put(WriteXxdLines(runs_));
      case PatchKind::kIps: return Put(WriteIps(runs_, FileReader(file)));
      case PatchKind::kBps: break;
    }
    if (unknownBefore_) {
      return "a fill was kept without the bytes from before it, so the original's CRC-32 is not known";
    }
    // The original can no longer be read: its CRC-32 comes from the file as it
    // is now with the journal's new bytes in their places (the target's), and
    // the changed bytes' old and new values across it.
    std::string why;
    const ZlibLibrary* zlib = Zlib(why);
    if (zlib == nullptr) return ZlibMissing(why);
    uint32_t target = 0;
    if (const int error = TargetCrc(*zlib, file, length, target); error != 0) {
      return "the file could not be read for its CRC-32: " + std::string(SystemErrorText(error));
    }
    return Put(WriteBps(runs_, length, Crc32AcrossChanges(*zlib, target, runs_, length), target));
  }

 private:
  static constexpr size_t kHeld = size_t{1} << 20;
  static constexpr int64_t kIpsReach = int64_t{1} << 24;

  static ReadBytes FileReader(const PageFile& file) {
    return [&file](int64_t offset, std::span<uint8_t> into) { return ReadBytesAt(file, offset, into); };
  }

  // The CRC-32 of the file read a piece at a time, the runs' new bytes laid over it.
  int TargetCrc(const ZlibLibrary& zlib, const PageFile& file, int64_t length, uint32_t& crc) const {
    const ReadBytes read = FileReader(file);
    constexpr size_t kPiece = size_t{1} << 18;
    std::vector<uint8_t> piece(kPiece);
    uLong sum = zlib.Crc32(0, nullptr, 0);
    size_t run = 0;
    for (int64_t at = 0; at < length; at += static_cast<int64_t>(kPiece)) {
      const auto count = static_cast<size_t>(std::min<int64_t>(length - at, kPiece));
      if (const int error = read(at, {piece.data(), count}); error != 0) return error;
      const int64_t to = at + static_cast<int64_t>(count);
      while (run < runs_.size() && runs_[run].Offset + static_cast<int64_t>(runs_[run].New.size()) <= at) ++run;
      for (size_t k = run; k < runs_.size() && runs_[k].Offset < to; ++k) {
        const ChangeRun& r = runs_[k];
        const int64_t begin = std::max(at, r.Offset), end = std::min(to, r.Offset + static_cast<int64_t>(r.New.size()));
        std::copy(r.New.begin() + (begin - r.Offset), r.New.begin() + (end - r.Offset), piece.begin() + (begin - at));
      }
      sum = zlib.Crc32(sum, piece.data(), count);
    }
    crc = static_cast<uint32_t>(sum);
    return 0;
  }

  // Every run but the last, and of the last its whole lines.
  void FlushWholeLines() {
    ChangeRun last = std::move(runs_.back());
    runs_.pop_back();
    const size_t whole = last.New.size() / 16 * 16;
    if (whole > 0) {
      runs_.push_back({last.Offset, {last.Old.begin(), last.Old.begin() + static_cast<std::ptrdiff_t>(whole)},
                       {last.New.begin(), last.New.begin() + static_cast<std::ptrdiff_t>(whole)}});
      last.Offset += static_cast<int64_t>(whole);
      last.Old.erase(last.Old.begin(), last.Old.begin() + static_cast<std::ptrdiff_t>(whole));
      last.New.erase(last.New.begin(), last.New.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    Put(WriteXxdLines(runs_));
    runs_.clear();
    if (!last.New.empty()) runs_.push_back(std::move(last));
    held_ = runs_.empty() ? 0 : runs_.back().New.size();
  }

  Refusal Put(const PatchBytes& patch) {
    if (!patch.Bytes) return patch.Refusal;
    out_ << *patch.Bytes;
    return std::nullopt;
  }

  const PatchKind form_;
  std::ostream& out_;
  std::vector<ChangeRun> runs_;
  size_t held_ = 0;
  bool unknownBefore_ = false;
  bool pastIps_ = false;
};

// A stretch of the file that one written record covers, and where its bytes
// from before and after over it are.
struct Stretch {
  int64_t Begin = 0, End = 0;
  size_t Order = 0;  // the record's place in the journal: a later one is written over an earlier one
  const JournalRecord* Page = nullptr;  // a page's record, whose bytes it holds
  const RangeFrames* Frames = nullptr;  // or a range's runs, and the one this stretch is in
  FrameRef Run;
  bool Undo = false;  // the undo of a range: its bytes from before and after change places
  // A fill written without an undo: its new bytes are its pattern's, and
  // whatever was there before counts as different.
  const JournalRecord* Fill = nullptr;
};

Stretch Covering(int64_t begin, int64_t end, size_t order) {
  Stretch s;
  s.Begin = begin;
  s.End = end;
  s.Order = order;
  return s;
}

int ReadSide(const Stretch& s, bool before, int64_t from, size_t count, uint8_t* out) {
  if (s.Page != nullptr) {
    const auto& bytes = before ? s.Page->Before : s.Page->After;
    std::copy_n(bytes.begin() + (from - s.Page->Offset), count, out);
    return 0;
  }
  return before != s.Undo ? s.Frames->Before(s.Run, from, count, out) : s.Frames->After(s.Run, from, count, out);
}

// The part of a range its mark says was written; all of it without a mark.
std::pair<int64_t, int64_t> WrittenPart(const JournalRecord& r, const RecordFate& fate) {
  const int64_t end = r.Offset + r.Length;
  if (fate.Done < 0 || fate.Done >= r.Length) return {r.Offset, end};
  if ((r.Flags & JournalRecord::kBackward) != 0) return {end - fate.Done, end};
  return {r.Offset, r.Offset + fate.Done};
}

class NetChange {
 public:
  NetChange(const SavedChanges& changes, std::ostream& err) : changes_(changes), err_(err) {}

  // Gathers the stretches; false when a record's bytes cannot be known, with err told which.
  bool Gather() {
    const auto& records = changes_.Journal.Records;
    bool whole = true;
    for (size_t i = 0; i < records.size(); ++i) {
      const JournalRecord& r = records[i];
      const RecordFate& fate = changes_.Fates[i];
      if (!fate.Written) continue;
      if (!r.IsRange()) {
        Stretch page = Covering(r.Offset, r.Offset + static_cast<int64_t>(r.After.size()), i);
        page.Page = &r;
        stretches_.push_back(page);
        continue;
      }
      if (fate.Done < 0) {
        err_ << "quor: #" << r.Sequence << " was cut short: the patch takes each of its bytes as written.\n";
      }
      const JournalRecord* ranged = &r;
      if (r.What == JournalRecord::Kind::kRangeUndo) ranged = Find(r.Refers);
      whole = Add(r, ranged, fate, i) && whole;
    }
    return whole;
  }

  void Print(ChangeSink& lines) const {
    // Where each stretch begins and ends; between two such points the same records cover every byte.
    std::vector<std::pair<int64_t, size_t>> starts, ends;
    for (size_t k = 0; k < stretches_.size(); ++k) {
      starts.emplace_back(stretches_[k].Begin, k);
      ends.emplace_back(stretches_[k].End, k);
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    std::set<std::pair<size_t, size_t>> covering;  // by order, then stretch
    const auto key = [this](size_t k) { return std::pair{stretches_[k].Order, k}; };
    size_t s = 0, e = 0;
    while (e < ends.size()) {
      const int64_t at = s < starts.size() ? std::min(starts[s].first, ends[e].first) : ends[e].first;
      for (; e < ends.size() && ends[e].first == at; ++e) covering.erase(key(ends[e].second));
      for (; s < starts.size() && starts[s].first == at; ++s) covering.insert(key(starts[s].second));
      if (covering.empty()) continue;
      const int64_t next = s < starts.size() ? std::min(starts[s].first, ends[e].first) : ends[e].first;
      Emit(stretches_[covering.begin()->second], stretches_[covering.rbegin()->second], at, next, lines);
    }
  }

  bool Failed() const { return failed_; }

 private:
  const JournalRecord* Find(uint64_t sequence) const {
    for (const JournalRecord& r : changes_.Journal.Records) {
      if (r.What == JournalRecord::Kind::kRange && r.Sequence == sequence) return &r;
    }
    return nullptr;
  }

  // The stretches of a range's runs (of `ranged`, the range itself or the one
  // an undo undoes) within the part written.
  bool Add(const JournalRecord& r, const JournalRecord* ranged, const RecordFate& fate, size_t order) {
    const auto [from, to] = WrittenPart(r, fate);
    if (ranged == nullptr) return Missing(r, "the range it undoes is no longer in the journal");
    if ((ranged->Flags & JournalRecord::kNoUndo) != 0) {
      if (ranged->Pattern.empty() || ranged != &r) return Missing(r, "its bytes were not kept");
      Stretch fill = Covering(from, to, order);
      fill.Fill = &r;
      stretches_.push_back(fill);
      return true;
    }
    const RangeFrames* frames = Runs(*ranged);
    if (frames == nullptr) return Missing(r, "its bytes from before are no longer kept");
    for (const FrameRef& run : frames->Runs()) {
      const int64_t begin = std::max(run.Offset, from), end = std::min(run.End(), to);
      if (begin >= end) continue;
      Stretch part = Covering(begin, end, order);
      part.Frames = frames;
      part.Run = run;
      part.Undo = ranged != &r;
      stretches_.push_back(part);
    }
    return true;
  }

  // The runs of a range, loaded once; none when they cannot be read.
  const RangeFrames* Runs(const JournalRecord& r) {
    auto& slot = loaded_[&r];
    if (!slot) {
      slot = std::make_unique<Loaded>();
      slot->Usable = !(!r.UndoFile.empty() && OpenUndoFile(r.UndoFile, slot->File)) &&
                     !slot->Frames.Load(r, slot->File.Get());
    }
    return slot->Usable ? &slot->Frames : nullptr;
  }

  bool Missing(const JournalRecord& r, const char* why) {
    err_ << "quor: the patch leaves out #" << r.Sequence << ": " << why << ".\n";
    return false;
  }

  void Emit(const Stretch& first, const Stretch& last, int64_t from, int64_t to, ChangeSink& lines) const {
    constexpr size_t kStep = size_t{1} << 16;
    std::vector<uint8_t> before(kStep), after(kStep);
    for (int64_t at = from; at < to; at += static_cast<int64_t>(kStep)) {
      const auto count = static_cast<size_t>(std::min<int64_t>(to - at, kStep));
      if (ReadAfter(last, at, count, after.data()) != 0 ||
          (first.Fill == nullptr && ReadSide(first, true, at, count, before.data()) != 0)) {
        failed_ = true;
        return;
      }
      for (size_t k = 0; k < count; ++k) {
        const int64_t offset = at + static_cast<int64_t>(k);
        if (first.Fill != nullptr) {
          lines.Add(offset, std::nullopt, after[k]);
        } else if (before[k] != after[k]) {
          lines.Add(offset, before[k], after[k]);
        }
      }
    }
  }

  static int ReadAfter(const Stretch& s, int64_t from, size_t count, uint8_t* out) {
    if (s.Fill != nullptr) {
      PatternBytes(*s.Fill, from, count, out);
      return 0;
    }
    return ReadSide(s, false, from, count, out);
  }

  struct Loaded {
    Descriptor File;
    RangeFrames Frames;
    bool Usable = false;
  };

  const SavedChanges& changes_;
  std::ostream& err_;
  std::vector<Stretch> stretches_;
  std::map<const JournalRecord*, std::unique_ptr<Loaded>> loaded_;
  mutable bool failed_ = false;
};

}  // namespace

int PrintPatch(const std::string& path, std::ostream& out, std::ostream& err) {
  return PrintPatch(path, PatchKind::kXxd, out, err);
}

int PrintPatch(const std::string& path, PatchKind form, std::ostream& out, std::ostream& err) {
  SavedChanges changes;
  if (!LoadedForReading(path, changes, err)) return 1;
  if (changes.Journal.Records.empty()) {
    err << "quor: " << PathText(path) << " has no journal: the patch is empty.\n";
    return 0;
  }
  NetChange net(changes, err);
  const bool whole = net.Gather();
  // A binary patch is whole or none: its bytes are made before any goes out.
  std::ostringstream held;
  std::ostream& to = form == PatchKind::kXxd ? out : held;
  ChangeSink sink(form, to);
  net.Print(sink);
  if (net.Failed()) {
    err << "quor: an undo file of " << PathText(path) << " could not be read: the patch is cut short.\n";
    if (form != PatchKind::kXxd) return 1;
  }
  int64_t length = 0;
  int error = changes.File.IsOpen() ? changes.File.Length(length) : changes.OpenError;
  if (error != 0 && form != PatchKind::kXxd) {
    err << "quor: " << PathText(path) << " cannot be read: " << OpenErrorText(error) << ".\n";
    return 1;
  }
  if (const Refusal why = sink.Finish(changes.File, length)) {
    err << "quor: no " << (form == PatchKind::kIps ? "IPS" : "BPS") << " patch of " << PathText(path) << ": "
        << *why << ".\n";
    return 1;
  }
  if (form != PatchKind::kXxd) out << held.str();
  return whole && !net.Failed() ? 0 : 1;
}

}  // namespace quor
