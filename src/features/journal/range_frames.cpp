// SPDX-License-Identifier: MIT
#include "features/journal/range_frames.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "checksum/crc32c.h"
#include "pagefile/range_write.h"
#include "statefiles/state_folder.h"

namespace quor {
namespace {

// Turns the runs of a range write into checksummed frames and reads them back by file offset.
// EncodeFrame makes the bytes; Load walks them one after another, from the record's Frames or an
// undo file, and builds an index sorted by offset. Load must come first: it sets the record and
// descriptor that the reading methods use, and both must outlast those calls. Old bytes that were
// all zeros, and new bytes that follow from the pattern, are made again on request instead of
// being stored.
constexpr std::string_view kFrameMagic = "QJF1";
constexpr uint8_t kZeroBefore = 1;
constexpr uint8_t kKeptAfter = 2;
// What the checksum covers begins after the magic and the checksum itself.
constexpr size_t kSummedFrom = 8;

// Lowest byte first, whatever the machine's own order, as Get expects: 0x0102 at width 2 goes out
// as 02 01.
void Put(std::string& out, uint64_t value, int width) {
  for (int k = 0; k < width; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

uint64_t Get(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = (value << 8) | bytes[k];
  return value;
}

// Every byte is the first, and the first is zero: memcmp is many times faster
// than a loop over the bytes.
bool AllZeros(std::span<const uint8_t> bytes) {
  return bytes.empty() || (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// A run's head, once read: its place, its size and what it keeps.
struct Head {
  FrameRef Run;
  uint32_t Sum = 0;
  size_t Kept = 0;  // the bytes after the head
};

bool ReadHead(const uint8_t* bytes, Head& head) {
  if (std::memcmp(bytes, kFrameMagic.data(), kFrameMagic.size()) != 0) return false;
  head.Sum = static_cast<uint32_t>(Get(bytes + 4, 4));
  head.Run.Offset = static_cast<int64_t>(Get(bytes + 8, 8));
  head.Run.Count = static_cast<uint32_t>(Get(bytes + 16, 4));
  const uint8_t flags = bytes[20];
  // The checksum is not tested yet at this point, so the bound on the count is what keeps Kept
  // within the two chunks that Load's buffer has room for.
  if ((flags & ~(kZeroBefore | kKeptAfter)) != 0 || head.Run.Count == 0 || head.Run.Count > kRangeChunk ||
      head.Run.Offset < 0) {
    return false;
  }
  head.Run.ZeroBefore = (flags & kZeroBefore) != 0;
  head.Run.KeptAfter = (flags & kKeptAfter) != 0;
  head.Kept = (head.Run.ZeroBefore ? 0 : head.Run.Count) + (head.Run.KeptAfter ? head.Run.Count : 0);
  return true;
}

}  // namespace

std::string EncodeFrame(const WriteFrame& frame, bool keepAfter) {
  const bool zeros = AllZeros(frame.Before);
  std::string out(kFrameMagic);
  Put(out, 0, 4);  // the checksum, once the rest is there
  Put(out, static_cast<uint64_t>(frame.Offset), 8);
  Put(out, frame.Before.size(), 4);
  Put(out, (zeros ? kZeroBefore : 0) | (keepAfter ? kKeptAfter : 0), 1);
  if (!zeros) out.append(frame.Before.begin(), frame.Before.end());
  if (keepAfter) out.append(frame.After.begin(), frame.After.end());
  const uint32_t sum =
      Crc32c(0, reinterpret_cast<const uint8_t*>(out.data()) + kSummedFrom, out.size() - kSummedFrom);
  // Overwrites the four zero bytes put in above, lowest byte first as ReadHead reads them.
  for (int k = 0; k < 4; ++k) out[4 + static_cast<size_t>(k)] = static_cast<char>((sum >> (8 * k)) & 0xFF);
  return out;
}

Refusal RangeFrames::Load(const JournalRecord& record, int undoFd) {
  record_ = &record;
  fd_ = record.UndoFile.empty() ? -1 : undoFd;
  runs_.clear();
  uint64_t size = record.Frames.size();
  if (fd_ >= 0) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return Reason(errno);
    size = static_cast<uint64_t>(end);
  }
  std::vector<uint8_t> bytes(kFrameHead + 2 * kRangeChunk);
  for (uint64_t at = 0; at < size;) {
    // Only the last run can be torn, by a crash while it was kept.
    if (size - at < kFrameHead) break;
    Head head;
    if (const int error = Read(at, kFrameHead, bytes.data()); error != 0) return Reason(error);
    if (!ReadHead(bytes.data(), head)) return "a run of its bytes from before is damaged";
    if (head.Kept > size - at - kFrameHead) break;
    if (const int error = Read(at + kFrameHead, head.Kept, bytes.data() + kFrameHead); error != 0) {
      return Reason(error);
    }
    if (Crc32c(0, bytes.data() + kSummedFrom, kFrameHead - kSummedFrom + head.Kept) != head.Sum) {
      // A bad sum on a run that ends exactly where the data ends counts as torn, and the run is
      // dropped; with more bytes behind it, the whole load is refused.
      if (at + kFrameHead + head.Kept == size) break;
      return "a run of its bytes from before is damaged";
    }
    head.Run.At = at + kFrameHead;
    runs_.push_back(head.Run);
    at += kFrameHead + head.Kept;
  }
  // Runs lie in the order they were kept, which need not be by offset. The neighbour check below
  // and the search in FirstEndingAfter both need them sorted.
  std::sort(runs_.begin(), runs_.end(), [](const FrameRef& a, const FrameRef& b) { return a.Offset < b.Offset; });
  for (size_t k = 1; k < runs_.size(); ++k) {
    if (runs_[k].Offset < runs_[k - 1].End()) return "two runs of its bytes overlap";
  }
  return std::nullopt;
}

// Sorted runs that do not overlap have rising ends too, which the binary search relies on. An
// offset equal to a run's end goes to the next run; past the last end, the result is the number of
// runs.
size_t RangeFrames::FirstEndingAfter(int64_t offset) const {
  return static_cast<size_t>(std::upper_bound(runs_.begin(), runs_.end(), offset,
                                              [](int64_t at, const FrameRef& run) { return at < run.End(); }) -
                             runs_.begin());
}

int RangeFrames::Before(const FrameRef& run, int64_t from, size_t count, uint8_t* out) const {
  if (run.ZeroBefore) {
    std::memset(out, 0, count);
    return 0;
  }
  return Read(run.At + static_cast<uint64_t>(from - run.Offset), count, out);
}

int RangeFrames::After(const FrameRef& run, int64_t from, size_t count, uint8_t* out) const {
  if (!run.KeptAfter) {
    PatternBytes(*record_, from, count, out);
    return 0;
  }
  // New bytes lie behind the old ones where those were stored. For a run of 100 bytes at offset
  // 1000, from 1010 reads at At + 110, or at At + 10 when the old bytes were zeros.
  const uint64_t before = run.ZeroBefore ? 0 : run.Count;
  return Read(run.At + before + static_cast<uint64_t>(from - run.Offset), count, out);
}

int RangeFrames::Read(uint64_t at, size_t count, uint8_t* out) const {
  if (fd_ < 0) {
    if (at + count > record_->Frames.size()) return EIO;
    std::memcpy(out, record_->Frames.data() + at, count);
    return 0;
  }
  for (size_t got = 0; got < count;) {
    const ssize_t n = ::pread(fd_, out + got, count - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    got += static_cast<size_t>(n);
  }
  return 0;
}

uint8_t PatternByte(const JournalRecord& record, int64_t at) {
  const auto& pattern = record.Pattern;
  if (pattern.empty()) return 0;
  // The phase counts from the start of the whole write, not of a run: with Offset 100 and a
  // pattern of 3 bytes, 104 gives index 1. at must not be below Offset.
  return pattern[static_cast<size_t>((at - record.Offset) % static_cast<int64_t>(pattern.size()))];
}

void PatternBytes(const JournalRecord& record, int64_t from, size_t count, uint8_t* out) {
  const size_t n = record.Pattern.size();
  if (n == 0) {
    std::memset(out, 0, count);
    return;
  }
  // One repeat from the phase, then the bytes so far copied after themselves:
  // each copy keeps to whole repeats, a byte loop only for the first.
  const size_t first = std::min(count, n);
  for (size_t k = 0; k < first; ++k) out[k] = PatternByte(record, from + static_cast<int64_t>(k));
  // With a pattern of 3 bytes and a count of 10, this copies 3 bytes and then the last 4. The
  // length is never more than done, so source and target do not overlap, as memcpy requires.
  for (size_t done = first; done < count; done *= 2) std::memcpy(out + done, out, std::min(done, count - done));
}

}  // namespace quor
