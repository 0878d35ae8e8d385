#include "compare/difference_walk.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "compare/byte_runs.h"
#include "console/stop.h"
#include "core/comparison.h"
#include "pagefile/page_access.h"
#include "screen/frame.h"

namespace quor {
namespace {

constexpr uint8_t kEscape = 27;

WalkEnd Found(int64_t offset) { return {WalkEnd::Kind::kFound, offset}; }
WalkEnd None() { return {WalkEnd::Kind::kNone}; }
WalkEnd Stopped(int64_t offset) { return {WalkEnd::Kind::kStopped, offset}; }

// Reads up to count bytes from `from`; fewer only where the file ends.
size_t ReadAt(Console& con, int fd, int64_t from, size_t count, uint8_t* into, const std::string& whose) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, into + got, count - got, static_cast<off_t>(from) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    // A read that fails is not the end of the file: "No more differences" would be a lie.
    if (n < 0) RuntimeErrorStop(con, errno, PagePlace("read", (from + static_cast<int64_t>(got)) / PAGE_SIZE) + whose);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

// The blocks live only while a walk runs: mapped for it and unmapped after, so
// that their memory goes back to the system at once.
DifferenceWalk::DifferenceWalk(Editor& ed, size_t blockBytes)
    : ed_(ed),
      block_(blockBytes),
      fileEnd_(ed.State.FileSize),
      common_(std::min(ed.State.FileSize, ed.State.OtherSize)),
      extents_(ed.File.Descriptor(), ed.Other.Descriptor(), ed.State.LoadedPage * PAGE_SIZE,
               ed.State.LoadedPage * PAGE_SIZE + ed.State.PageLength) {
  void* bytes = ::mmap(nullptr, 2 * block_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
  file_ = static_cast<uint8_t*>(bytes);
  other_ = file_ + block_;
}

DifferenceWalk::~DifferenceWalk() { ::munmap(file_, 2 * block_); }

size_t DifferenceWalk::ReadBoth(int64_t from, int64_t to) {
  const auto& s = ed_.State;
  const auto count = static_cast<size_t>(to - from);
  const size_t gotFile = ReadAt(ed_.Con, ed_.File.Descriptor(), from, count, file_, "");
  const size_t gotOther = ReadAt(ed_.Con, ed_.Other.Descriptor(), from, count, other_, " of the compared file");
  if (gotFile < count) fileEnd_ = from + static_cast<int64_t>(gotFile);
  if (gotOther < count) common_ = from + static_cast<int64_t>(gotOther);
  common_ = std::min(common_, fileEnd_);
  // The page in memory stands for its part of the file, edits and all.
  const int64_t pageStart = s.LoadedPage * PAGE_SIZE;
  const int64_t overlapFrom = std::max(from, pageStart);
  const int64_t overlapTo = std::min(from + static_cast<int64_t>(gotFile), pageStart + s.PageLength);
  if (s.LoadedPage >= 0 && overlapFrom < overlapTo) {
    std::memcpy(file_ + (overlapFrom - from), s.PageBuffer.data() + (overlapFrom - pageStart),
                static_cast<size_t>(overlapTo - overlapFrom));
  }
  return std::min(gotFile, gotOther);
}

// Shows how far the walk has come; true when the user has typed ESC meanwhile.
bool DifferenceWalk::StopWanted(int64_t reached) {
  ShowOffset(ed_, reached);
  ed_.Con.PresentSometimes();
  return ed_.Con.TakeTypedKey(kEscape);
}

WalkEnd DifferenceWalk::Forward(int64_t from, bool differ) {
  const auto block = static_cast<int64_t>(block_);
  for (int64_t at = from;;) {
    if (at >= fileEnd_) return None();
    if (at >= common_) return differ ? Found(at) : None();
    const int64_t data = std::min(extents_.DataFrom(at).value_or(common_), common_);
    if (data > at) {
      // Holes in both files up to there: zeros against zeros.
      if (!differ) return Found(at);
      at = data;
      continue;
    }
    // Blocks end on multiples of the block size, so that all reads but the first begin on a page.
    const int64_t to = std::min(common_, (at / block + 1) * block);
    const size_t got = ReadBoth(at, to);
    const size_t hit = differ ? FirstDifference(file_, other_, got) : FirstAgreement(file_, other_, got);
    if (hit < got) return Found(at + static_cast<int64_t>(hit));
    at += static_cast<int64_t>(got);
    // A file that came short has moved its end to here; the next pass says what lies beyond.
    if (at < to) continue;
    if (StopWanted(at)) return Stopped(at);
  }
}

WalkEnd DifferenceWalk::Backward(int64_t below, bool differ) {
  const auto block = static_cast<int64_t>(block_);
  for (int64_t at = below;;) {
    at = std::min(at, fileEnd_);
    if (at <= 0) return None();
    if (at > common_) {
      if (differ) return Found(at - 1);
      at = common_;
      continue;
    }
    const int64_t dataEnd = extents_.LastDataEnd(at).value_or(0);
    if (dataEnd < at) {
      if (!differ) return Found(at - 1);
      at = dataEnd;
      continue;
    }
    const int64_t from = (at - 1) / block * block;
    const size_t got = ReadBoth(from, at);
    if (from + static_cast<int64_t>(got) < at) continue;
    const size_t hit = differ ? LastDifference(file_, other_, got) : LastAgreement(file_, other_, got);
    if (hit < got) return Found(from + static_cast<int64_t>(hit));
    at = from;
    if (StopWanted(at)) return Stopped(at);
  }
}

WalkEnd NextRunStart(DifferenceWalk& walk, const EditorState& s, int64_t cursor) {
  int64_t from = cursor + 1;
  // Inside a run, the next one begins only after a byte that agrees.
  if (DiffersFromOther(s, s.CursorOffset)) {
    const WalkEnd agreeing = walk.Forward(from, false);
    if (agreeing.What != WalkEnd::Kind::kFound) return agreeing;
    from = agreeing.Offset + 1;
  }
  return walk.Forward(from, true);
}

WalkEnd PreviousRunStart(DifferenceWalk& walk, int64_t cursor) {
  const WalkEnd last = walk.Backward(cursor, true);
  if (last.What != WalkEnd::Kind::kFound) return last;
  // Its run begins after the nearest byte below it that agrees, or at 0.
  const WalkEnd agreeing = walk.Backward(last.Offset, false);
  if (agreeing.What == WalkEnd::Kind::kStopped) return agreeing;
  return Found(agreeing.What == WalkEnd::Kind::kFound ? agreeing.Offset + 1 : 0);
}

}  // namespace quor
