// SPDX-License-Identifier: MIT
// --patch: the net change the journal records, as lines that `xxd -r` applies.
// Each byte's first value from before and the last one written over it are
// found a stretch of the file at a time: every record's bytes are read where
// they are kept (the record, or a range's undo file) and never all held.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "features/journal/range_frames.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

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

  void Print(std::ostream& out) const {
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
    PatchLines lines(out);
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

  void Emit(const Stretch& first, const Stretch& last, int64_t from, int64_t to, PatchLines& lines) const {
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
        if (first.Fill != nullptr || before[k] != after[k]) lines.Add(at + static_cast<int64_t>(k), after[k]);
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
  SavedChanges changes;
  if (!LoadedForReading(path, changes, err)) return 1;
  if (changes.Journal.Records.empty()) {
    err << "quor: " << PathText(path) << " has no journal: the patch is empty.\n";
    return 0;
  }
  NetChange net(changes, err);
  const bool whole = net.Gather();
  net.Print(out);
  if (net.Failed())
    err << "quor: an undo file of " << PathText(path) << " could not be read: the patch is cut short.\n";
  return whole && !net.Failed() ? 0 : 1;
}

}  // namespace quor
