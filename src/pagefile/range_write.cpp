// SPDX-License-Identifier: MIT
#include "pagefile/range_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "checksum/crc32c.h"
#include "core/stop.h"

namespace quor {
namespace {

using Outcome = WriteResult::Outcome;

// The stretch [Begin, End) of the file.
struct Span {
  int64_t Begin;
  int64_t End;
  size_t Size() const { return static_cast<size_t>(End - Begin); }
};

// The pieces of a span cut at `step`, in the write's direction.
std::vector<Span> Cut(Span whole, int64_t step, bool backward) {
  std::vector<Span> parts;
  for (int64_t at = whole.Begin; at < whole.End; at += step) parts.push_back({at, std::min(whole.End, at + step)});
  if (backward) std::reverse(parts.begin(), parts.end());
  return parts;
}

// Where a and b first differ, or n; whole blocks are compared by memcmp,
// which is many times faster than a byte loop.
constexpr size_t kCompareBlock = 4096;

size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t at = 0;
  while (at + kCompareBlock <= n && std::memcmp(a + at, b + at, kCompareBlock) == 0) at += kCompareBlock;
  while (at < n && a[at] == b[at]) ++at;
  return at;
}

// One past where a and b last differ, or 0.
size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t end = n;
  while (end >= kCompareBlock && std::memcmp(a + end - kCompareBlock, b + end - kCompareBlock, kCompareBlock) == 0) {
    end -= kCompareBlock;
  }
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

// What a chunk of a piece came to in the pass that kept it: where its bytes
// differ, and the sums of both sides, so that the pass that writes it can tell
// whether anything moved meanwhile without holding the piece.
struct Chunk {
  Span Where;
  size_t First = 0, Last = 0;  // the run that differs, [First, Last)
  uint32_t NowSum = 0, NewSum = 0;
  bool Changes() const { return Last > First; }
};

class RangeWriter {
 public:
  RangeWriter(const PageFile& file, const std::string& path, ByteRange range, const RangeSource& source,
              FrameKeeper* keeper)
      : file_(file),
        path_(path),
        range_(range),
        source_(source),
        keeper_(keeper),
        now_(kRangeChunk),
        new_(kRangeChunk) {}

  WriteResult Run(const BetweenPieces& between) {
    const Span whole{range_.Offset, range_.Offset + range_.Length};
    for (const Span piece : Cut(whole, kRangePiece, source_.Backward())) {
      if (!Piece(piece)) break;
      Settle(piece);
      if (done_ < range_.Length && between && between(done_)) {
        result_.What = Outcome::kStopped;
        break;
      }
    }
    // What was written is made durable however the write ended.
    if (wrote_) {
      const int error = file_.Sync();
      if (error != 0 && result_.What != Outcome::kFailed) Fail(error, RangePlace("sync", range_.Offset));
    }
    result_.Done = done_;
    return result_;
  }

 private:
  // One piece under the file's write turn; false when the write ends here.
  bool Piece(Span piece) {
    const WriteTurn turn(file_);
    if (!Look(piece)) return false;
    const std::vector<Span> chunks = Chunks(piece);
    if (keeper_ == nullptr) {
      for (const Span where : chunks) {
        Chunk chunk{where};
        if (!Read(chunk) || !Write(chunk)) return false;
        Settle(where);
      }
      return true;
    }
    std::vector<Chunk> kept;
    for (const Span where : chunks) {
      Chunk chunk{where};
      if (!Read(chunk)) return false;
      if (chunk.Changes()) {
        const WriteFrame frame{where.Begin + static_cast<int64_t>(chunk.First),
                               {now_.data() + chunk.First, chunk.Last - chunk.First},
                               {new_.data() + chunk.First, chunk.Last - chunk.First}};
        if (Refusal no = keeper_->Keep(frame)) return Stop(*no);
        kept.push_back(chunk);
      }
    }
    if (kept.empty()) return true;
    if (Refusal no = keeper_->Durable()) return Stop(*no);
    for (const Chunk& was : kept) {
      Chunk chunk{was.Where};
      if (!Read(chunk)) return false;
      // Another program wrote meanwhile: what was kept is not what would be written over.
      if (chunk.NowSum != was.NowSum || chunk.NewSum != was.NewSum || chunk.First != was.First ||
          chunk.Last != was.Last) {
        result_.What = Outcome::kChanged;
        return false;
      }
      if (!Write(chunk)) return false;
      Settle(chunk.Where);
    }
    return true;
  }

  // The chunks of the piece that the source may change, in the write's order.
  std::vector<Span> Chunks(Span piece) const {
    const auto step = static_cast<int64_t>(kRangeChunk);
    if (source_.Backward()) return Cut(piece, step, true);
    std::vector<Span> chunks;
    for (int64_t at = piece.Begin; at < piece.End;) {
      const std::optional<ByteRange> change = source_.NextChange(at, piece.End);
      if (!change || change->Length <= 0) break;
      const Span stretch{change->Offset, change->Offset + change->Length};
      for (const Span chunk : Cut(stretch, step, false)) chunks.push_back(chunk);
      at = stretch.End;
    }
    return chunks;
  }

  // Everything from the range's first byte in the write's direction up to the
  // far end of `where` is written or was already as it should be.
  void Settle(Span where) {
    const int64_t reach = source_.Backward() ? range_.Offset + range_.Length - where.Begin : where.End - range_.Offset;
    done_ = std::max(done_, reach);
  }

  bool Look(Span piece) {
    int64_t length = 0;
    if (const int error = file_.Length(length); error != 0) return Fail(error, "length of the file");
    if (length < piece.End) return End(Outcome::kShrunk);
    bool same = false;
    if (const int error = file_.IsAt(path_, same); error != 0) return Fail(error, "status of the file");
    if (!same) return End(Outcome::kGone);
    return true;
  }

  // The chunk's bytes now and the new ones, where they differ, and their sums.
  bool Read(Chunk& chunk) {
    const size_t size = chunk.Where.Size();
    size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(file_.Descriptor(), now_.data() + got, size - got,
                                static_cast<off_t>(chunk.Where.Begin + static_cast<int64_t>(got)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail(errno, RangePlace("read", chunk.Where.Begin + static_cast<int64_t>(got)));
      if (n == 0) return End(Outcome::kShrunk);
      got += static_cast<size_t>(n);
    }
    const SourceRead made = source_.NewBytes(chunk.Where.Begin, {now_.data(), size}, {new_.data(), size});
    if (made.Error == kSourceChanged) return End(Outcome::kChanged);
    if (made.Error != 0) return Fail(made.Error, made.Place);
    chunk.First = FirstDifference(now_.data(), new_.data(), size);
    chunk.Last = chunk.First + LastDifference(now_.data() + chunk.First, new_.data() + chunk.First, size - chunk.First);
    if (keeper_ != nullptr) {
      chunk.NowSum = Crc32c(0, now_.data(), size);
      // A pattern's bytes are the same whenever they are made.
      if (source_.Pattern().empty()) chunk.NewSum = Crc32c(0, new_.data(), size);
    }
    return true;
  }

  // Writes the chunk's run that differs; a write that stored part of it and
  // then failed puts the bytes from before back over that part, once.
  bool Write(const Chunk& chunk) {
    if (!chunk.Changes()) return true;
    const int64_t at = chunk.Where.Begin + static_cast<int64_t>(chunk.First);
    const size_t count = chunk.Last - chunk.First;
    size_t stored = 0;
    const int error = Store(new_.data() + chunk.First, count, at, stored);
    wrote_ = wrote_ || stored > 0;
    if (error == 0) return true;
    result_.OldBytesBack = stored == 0;
    std::string place = RangePlace("write", at + static_cast<int64_t>(stored));
    if (stored > 0) {
      size_t restored = 0;
      result_.OldBytesBack = Store(now_.data() + chunk.First, stored, at, restored) == 0 && file_.Sync() == 0;
      place += result_.OldBytesBack ? "; the bytes there before are back" : "; some of its bytes are new";
    }
    return Fail(error, place);
  }

  int Store(const uint8_t* bytes, size_t count, int64_t at, size_t& stored) const {
    stored = 0;
    while (stored < count) {
      const ssize_t n = ::pwrite(file_.Descriptor(), bytes + stored, count - stored,
                                 static_cast<off_t>(at + static_cast<int64_t>(stored)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return kShortWriteError;
      stored += static_cast<size_t>(n);
    }
    return 0;
  }

  bool End(Outcome what) {
    result_.What = what;
    return false;
  }
  bool Fail(int error, std::string place) {
    result_.What = Outcome::kFailed;
    result_.Error = error;
    result_.Place = std::move(place);
    return false;
  }
  bool Stop(std::string why) {
    result_.What = Outcome::kStopped;
    result_.Why = std::move(why);
    return false;
  }

  const PageFile& file_;
  const std::string& path_;
  const ByteRange range_;
  const RangeSource& source_;
  FrameKeeper* const keeper_;
  std::vector<uint8_t> now_, new_;
  WriteResult result_;
  int64_t done_ = 0;
  bool wrote_ = false;
};

}  // namespace

WriteResult WriteRange(const PageFile& file, const std::string& path, ByteRange range, const RangeSource& source,
                       FrameKeeper* keeper, const BetweenPieces& between) {
  return RangeWriter(file, path, range, source, keeper).Run(between);
}

int ReadBytesAt(const PageFile& file, int64_t offset, std::span<uint8_t> into) {
  for (size_t got = 0; got < into.size();) {
    const ssize_t n = ::pread(file.Descriptor(), into.data() + got, into.size() - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    got += static_cast<size_t>(n);
  }
  return 0;
}

std::vector<ByteRange> JoinNear(const std::vector<ByteRange>& ranges) {
  std::vector<ByteRange> joined;
  for (const ByteRange& r : ranges) {
    const int64_t gap = joined.empty() ? 0 : r.Offset - (joined.back().Offset + joined.back().Length);
    if (!joined.empty() && gap <= static_cast<int64_t>(kRangeChunk)) {
      joined.back().Length = r.Offset + r.Length - joined.back().Offset;
    } else {
      joined.push_back(r);
    }
  }
  return joined;
}

std::string RangePlace(std::string_view operation, int64_t offset) {
  char at[32];
  std::snprintf(at, sizeof at, "0x%llX", static_cast<unsigned long long>(offset));
  return std::string(operation) + " at " + at;
}

}  // namespace quor
