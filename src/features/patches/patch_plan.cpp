// SPDX-License-Identifier: MIT
#include "features/patches/patch_plan.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>

#include "pagefile/range_write.h"
#include "patchfile/patch_text.h"

namespace quor {
namespace {

int64_t EndOf(const PatchRecord& r) { return r.Offset + static_cast<int64_t>(r.Bytes.size()); }

// The records laid one over the other in order, as disjoint stretches; the
// stretches next to one another joined.
std::vector<PatchRecord> Flattened(const std::vector<PatchRecord>& records) {
  std::map<int64_t, std::vector<uint8_t>> laid;  // by offset, disjoint
  for (const PatchRecord& r : records) {
    // With begin equal to end, an empty record inside a stretch would put the stretch's tail at
    // end and then overwrite it with no bytes at begin, losing the tail.
    if (r.Bytes.empty()) continue;
    const int64_t begin = r.Offset, end = EndOf(r);
    // As the stretches are disjoint, only the one just before this position can begin ahead of the
    // record and still reach into it; those from here on begin at or after the record's start.
    auto it = laid.lower_bound(begin);
    if (it != laid.begin()) {
      auto before = std::prev(it);
      const int64_t beforeEnd = before->first + static_cast<int64_t>(before->second.size());
      if (beforeEnd > begin) {
        // Split the stretch that reaches into this record: its tail past the record stays.
        if (beforeEnd > end) {
          // The tail is copied out before the resize below drops it. A record over 4 to 6 in a
          // stretch over 0 to 10 leaves 0 to 4 and 6 to 10, with the record's bytes going between
          // them. Adding to the map leaves the iterator valid.
          laid[end].assign(before->second.end() - (beforeEnd - end), before->second.end());
        }
        before->second.resize(static_cast<size_t>(begin - before->first));
      }
    }
    // Stretches that begin under the record go, except for what sticks out past its end: for a
    // record over 4 to 8, one over 6 to 10 leaves its last two bytes at 8. The loop then stops, as
    // that remainder begins at end.
    while (it != laid.end() && it->first < end) {
      const int64_t itEnd = it->first + static_cast<int64_t>(it->second.size());
      if (itEnd > end) laid[end].assign(it->second.end() - (itEnd - end), it->second.end());
      it = laid.erase(it);
    }
    laid[begin] = r.Bytes;
  }
  std::vector<PatchRecord> flat;
  for (auto& [offset, bytes] : laid) {
    // The map runs in order of offset, so a stretch can only continue the last one added. Joined
    // stretches make one record, and a gap of even one byte starts another.
    if (!flat.empty() && EndOf(flat.back()) == offset) {
      flat.back().Bytes.insert(flat.back().Bytes.end(), bytes.begin(), bytes.end());
    } else {
      flat.push_back({offset, std::move(bytes)});
    }
  }
  return flat;
}

std::string Pairs(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t b : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", b);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

// The index of the first record ending after offset, in records ordered by offset and disjoint.
size_t FirstEndingAfter(const std::vector<PatchRecord>& records, int64_t offset) {
  // The search is by end, which rises along with the offsets because the records are disjoint. A
  // record ending exactly at offset is passed over, since its last byte lies before it.
  const auto it = std::upper_bound(records.begin(), records.end(), offset,
                                   [](int64_t at, const PatchRecord& r) { return at < EndOf(r); });
  return static_cast<size_t>(it - records.begin());
}

}  // namespace

// Only the writes are flattened. The expects keep their given order, which decides the one
// UnmetExpect names first, and they may overlap.
PatchPlan::PatchPlan(const std::vector<PatchRecord>& writes, std::vector<PatchRecord> expects)
    : writes_(Flattened(writes)), expects_(std::move(expects)) {}

ByteRange PatchPlan::Extent() const {
  if (writes_.empty()) return {};
  return {writes_.front().Offset, EndOf(writes_.back()) - writes_.front().Offset};
}

std::vector<ByteRange> PatchPlan::Stretches() const {
  std::vector<ByteRange> records;
  for (const PatchRecord& r : writes_) records.push_back({r.Offset, static_cast<int64_t>(r.Bytes.size())});
  return JoinNear(records);
}

int64_t PatchPlan::Bytes() const {
  int64_t count = 0;
  // The writes are already flattened, so four bytes at 0 and four at 2 count as six.
  for (const PatchRecord& r : writes_) count += static_cast<int64_t>(r.Bytes.size());
  return count;
}

std::optional<std::string> PatchPlan::UnmetExpect(const ReadBytes& read) const {
  std::vector<uint8_t> found;
  for (const PatchRecord& expect : expects_) {
    // The buffer's size is what tells read how many bytes to fetch, so it must match this expect
    // before each call.
    found.resize(expect.Bytes.size());
    const std::string at = "at " + patchfile::Hex(static_cast<uint64_t>(expect.Offset));
    if (const int error = read(expect.Offset, found); error != 0) {
      return at + ": " + patchfile::ReadFailure(expect.Offset, error);
    }
    if (found != expect.Bytes) return at + ": expected " + Pairs(expect.Bytes) + ", found " + Pairs(found);
  }
  return std::nullopt;
}

std::optional<std::vector<ChangeRun>> PatchPlan::Runs(const ReadBytes& read, std::string& why) const {
  std::vector<ChangeRun> runs;
  for (const PatchRecord& r : writes_) {
    // Old and new bytes of every write are held in memory together. Old gets its full size here,
    // as read fills the buffer it is given.
    ChangeRun run{r.Offset, std::vector<uint8_t>(r.Bytes.size()), r.Bytes};
    if (const int error = read(r.Offset, run.Old); error != 0) {
      why = patchfile::ReadFailure(r.Offset, error);
      return std::nullopt;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

SourceRead PlanSource::NewBytes(int64_t at, std::span<const uint8_t> now, std::span<uint8_t> out) const {
  const int64_t to = at + static_cast<int64_t>(now.size());
  for (const PatchRecord& expect : plan_.Expects()) {
    // Only the part of the expect inside this piece is compared. For a piece over 512 to 1024 and
    // an expect over 510 to 514, that is the bytes at 512 and 513; without an overlap begin is not
    // below end and the loop does not run. A mismatch returns before out is touched.
    const int64_t begin = std::max(at, expect.Offset), end = std::min(to, EndOf(expect));
    for (int64_t k = begin; k < end; ++k) {
      if (now[static_cast<size_t>(k - at)] != expect.Bytes[static_cast<size_t>(k - expect.Offset)]) {
        return {kSourceChanged};
      }
    }
  }
  // The bytes between the writes must come out as they were, so the piece starts as a copy and the
  // writes are laid over it, each clipped to the piece.
  std::copy(now.begin(), now.end(), out.begin());
  const auto& writes = plan_.Writes();
  for (size_t k = FirstEndingAfter(writes, at); k < writes.size() && writes[k].Offset < to; ++k) {
    const PatchRecord& r = writes[k];
    const int64_t begin = std::max(at, r.Offset), end = std::min(to, EndOf(r));
    std::copy(r.Bytes.begin() + (begin - r.Offset), r.Bytes.begin() + (end - r.Offset), out.begin() + (begin - at));
  }
  return {};
}

std::optional<ByteRange> PlanSource::NextChange(int64_t from, int64_t end) const {
  const auto it = std::upper_bound(stretches_.begin(), stretches_.end(), from,
                                   [](int64_t at, const ByteRange& r) { return at < r.Offset + r.Length; });
  if (it == stretches_.end() || it->Offset >= end) return std::nullopt;
  const int64_t begin = std::max(from, it->Offset);
  // A from in the middle of a stretch gets the rest of it: for a stretch over 4096 to 8192, 5000
  // gives 3192 bytes from 5000. The length is not cut at end, which only decides whether a stretch
  // begins too late to count.
  return ByteRange{begin, it->Offset + it->Length - begin};
}

}  // namespace quor
