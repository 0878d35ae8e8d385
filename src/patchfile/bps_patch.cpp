// SPDX-License-Identifier: MIT
#include "patchfile/bps_patch.h"

#include <algorithm>
#include <limits>
#include <string>

#include "checksum/zlib_library.h"
#include "patchfile/patch_text.h"

namespace quor {
namespace {

using patchfile::Hex;

// Applies a BPS patch to a file it reads through a callback, and writes such a patch from changed
// runs. ApplyBps checks the patch's own CRC-32, the lengths and the source's CRC-32, then feeds
// the actions to TargetBuilder, which turns differing bytes into records and keeps the target's
// CRC-32 as it goes. That CRC depends on byte order, so the actions must be fed from offset 0
// upwards without gaps. WriteBps tests its two checksums with Crc32AcrossChanges, then encodes
// with the same numbers and actions that ApplyBps decodes.
constexpr size_t kTrailer = 12;  // the three CRC-32s
// 256 KiB. TargetBuilder's two buffers have this size, so a piece handed to PutPiece must not be
// longer.
constexpr size_t kPiece = size_t{1} << 18;
// A TargetRead of one byte and a TargetCopy of it cost about 8 bytes, and split
// the bytes around them into two TargetReads.
constexpr size_t kRunWorth = 16;
// Unchanged bytes cheaper to carry in a TargetRead than a SourceRead and a
// new TargetRead around them.
constexpr size_t kBridge = 2;
// The values are the low two bits of a command as the patch stores it, so they cannot be
// renumbered.
enum Action : uint64_t { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };

// crc is the value so far, 0 at the start, so that a long stretch can be summed piece by piece.
uint32_t Crc32(const ZlibLibrary& z, uint32_t crc, const uint8_t* bytes, size_t count) {
  return static_cast<uint32_t>(z.Crc32(crc, bytes, count));
}

// Goes from the last byte to the first, so 78 56 34 12 gives 0x12345678. The caller makes sure
// that four bytes lie at at.
uint32_t LittleEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t k = 4; k-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + k]);
  return value;
}

void PutLittleEndian32(std::string& out, uint32_t value) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>(value >> (8 * k) & 0xFF);
}

// Each byte holds 7 bits, the last one has its top bit set, and each byte
// before it counts one more, so that no number has two spellings.
void PutNumber(std::string& out, uint64_t value) {
  // 128 goes out as 00 80: the low 7 bits are 0, the 1 left over is lowered to 0, and the second
  // byte ends the number.
  for (;;) {
    const auto low = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      out += static_cast<char>(0x80 | low);
      return;
    }
    out += static_cast<char>(low);
    --value;
  }
}

// Reads what PutNumber writes and leaves At behind the number's last byte. After a false, At may
// stand anywhere within the number.
struct NumberReader {
  std::string_view Bytes;
  size_t At;
  // False where the number runs past the bytes or past 2^63.
  bool Read(int64_t& number) {
    uint64_t value = 0, shift = 1;
    for (;;) {
      if (At >= Bytes.size()) return false;
      const auto byte = static_cast<uint8_t>(Bytes[At++]);
      uint64_t part = 0;
      // A patch can hold a number of any length, so each product and sum is tested for overflow
      // before its result counts.
      if (__builtin_mul_overflow(uint64_t{byte & 0x7Fu}, shift, &part) || __builtin_add_overflow(value, part, &value)) {
        return false;
      }
      if ((byte & 0x80) != 0) break;
      // Adding the new shift undoes the writer's --value. For 00 80 the first byte gives 0, this
      // adds 128, and the last byte adds 0 more.
      if (__builtin_mul_overflow(shift, uint64_t{128}, &shift) || __builtin_add_overflow(value, shift, &value)) {
        return false;
      }
    }
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    number = static_cast<int64_t>(value);
    return true;
  }
};

// zlib's CRC-32 register (the value without its inversions) after count more
// zero bytes: crc32_combine() with a second value of 0 is that product.
uint32_t ShiftedByZeros(const ZlibLibrary& z, uint32_t raw, int64_t count) {
  // z_off_t may be narrower than 64 bits, so a long stretch of zeros is applied in several steps.
  constexpr int64_t kLargestStep = std::numeric_limits<z_off_t>::max();
  for (; count > 0; count -= std::min(count, kLargestStep)) {
    raw = static_cast<uint32_t>(z.Crc32Combine(raw, 0, static_cast<z_off_t>(std::min(count, kLargestStep))));
  }
  return raw;
}

// The target built action by action: the bytes that differ from the source's
// become records, the rest is read from the source again where needed, and
// the CRC-32 of every byte in turn is kept.
class TargetBuilder {
 public:
  TargetBuilder(const ZlibLibrary& zlib, const ReadBytes& readSource, std::vector<PatchRecord>& records)
      : zlib_(zlib), read_(readSource), records_(records), source_(kPiece), other_(kPiece) {}

  uint32_t Crc() const { return crc_; }
  const std::string& Failure() const { return failure_; }

  // The source's own bytes at at.
  bool Keep(int64_t at, int64_t count) {
    // These bytes equal the source's, so they only enter the CRC and make no record.
    for (; count > 0;) {
      const size_t size = static_cast<size_t>(std::min<int64_t>(count, kPiece));
      if (!ReadSource(at, {source_.data(), size})) return false;
      crc_ = Crc32(zlib_, crc_, source_.data(), size);
      at += static_cast<int64_t>(size);
      count -= static_cast<int64_t>(size);
    }
    return true;
  }

  bool Put(int64_t at, std::span<const uint8_t> bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const size_t size = std::min(bytes.size() - done, kPiece);
      if (!PutPiece(at + static_cast<int64_t>(done), bytes.subspan(done, size))) return false;
      done += size;
    }
    return true;
  }

  bool CopySource(int64_t at, int64_t from, int64_t count) {
    for (; count > 0;) {
      const size_t size = static_cast<size_t>(std::min<int64_t>(count, kPiece));
      if (!ReadSource(from, {other_.data(), size}) || !PutPiece(at, {other_.data(), size})) return false;
      at += static_cast<int64_t>(size);
      from += static_cast<int64_t>(size);
      count -= static_cast<int64_t>(size);
    }
    return true;
  }

  // A copy that overlaps its own end repeats what it has written: it goes in
  // pieces that each read only bytes already built. Where the distance back
  // is short (a run of one byte is a copy from one byte back), the bytes it
  // repeats are read once and laid out piece by piece.
  bool CopyTarget(int64_t at, int64_t from, int64_t count) {
    // At least 1, since ApplyBps lets from reach no further than the last byte built. Both offsets
    // advance together below, so the distance holds for the whole copy.
    const int64_t period = at - from;
    if (period < count && period < static_cast<int64_t>(kPiece) / 2) {
      std::vector<uint8_t> repeated(static_cast<size_t>(period));
      if (!ReadTarget(from, repeated)) return false;
      for (int64_t done = 0; done < count;) {
        const size_t size = static_cast<size_t>(std::min<int64_t>(count - done, kPiece));
        for (size_t k = 0; k < size; ++k) {
          // With at 100, from 97 and count 8 the period is 3, and the bytes laid down are those at
          // 97, 98, 99, 97, 98, 99, 97, 98. Counting from done keeps the pattern in step across
          // pieces.
          other_[k] = repeated[static_cast<size_t>((done + static_cast<int64_t>(k)) % period)];
        }
        if (!PutPiece(at + done, {other_.data(), size})) return false;
        done += static_cast<int64_t>(size);
      }
      return true;
    }
    for (; count > 0;) {
      // Limited to the distance back, so a piece ends before the first byte it has yet to build.
      const size_t size = static_cast<size_t>(std::min<int64_t>({count, kPiece, at - from}));
      if (!ReadTarget(from, {other_.data(), size}) || !PutPiece(at, {other_.data(), size})) return false;
      at += static_cast<int64_t>(size);
      from += static_cast<int64_t>(size);
      count -= static_cast<int64_t>(size);
    }
    return true;
  }

 private:
  // A failed read leaves its reason in failure_, which ApplyBps passes on once an action returns
  // false.
  bool ReadSource(int64_t at, std::span<uint8_t> into) {
    if (const int error = read_(at, into); error != 0) {
      failure_ = patchfile::ReadFailure(at, error);
      return false;
    }
    return true;
  }

  // The built target's bytes: the source's, with the records over them.
  bool ReadTarget(int64_t at, std::span<uint8_t> into) {
    if (!ReadSource(at, into)) return false;
    const int64_t end = at + static_cast<int64_t>(into.size());
    // Finds the first record that ends after at. The binary search relies on records_ being in
    // ascending order without overlaps, which PutPiece keeps by appending at rising offsets.
    auto r = std::partition_point(records_.begin(), records_.end(), [at](const PatchRecord& record) {
      return record.Offset + static_cast<int64_t>(record.Bytes.size()) <= at;
    });
    for (; r != records_.end() && r->Offset < end; ++r) {
      const int64_t from = std::max(at, r->Offset);
      const int64_t to = std::min(end, r->Offset + static_cast<int64_t>(r->Bytes.size()));
      // Only the overlap is copied. For a read of 10 to 20 and a record covering 8 to 12, ends
      // excluded, record bytes 2 and 3 land at the start of into.
      std::copy(r->Bytes.begin() + (from - r->Offset), r->Bytes.begin() + (to - r->Offset), into.begin() + (from - at));
    }
    return true;
  }

  // Adds the target's next bytes to the CRC and records those that differ from the source. It
  // overwrites source_, so bytes must not point there; the copies pass other_.
  bool PutPiece(int64_t at, std::span<const uint8_t> bytes) {
    if (!ReadSource(at, {source_.data(), bytes.size()})) return false;
    crc_ = Crc32(zlib_, crc_, bytes.data(), bytes.size());
    for (size_t k = 0; k < bytes.size(); ++k) {
      if (bytes[k] == source_[k]) continue;
      const int64_t offset = at + static_cast<int64_t>(k);
      // A differing byte right behind the last record extends it, even across pieces and actions;
      // after a gap a new record begins.
      if (records_.empty() || records_.back().Offset + static_cast<int64_t>(records_.back().Bytes.size()) != offset) {
        records_.push_back({offset, {}});
      }
      records_.back().Bytes.push_back(bytes[k]);
    }
    return true;
  }

  // The zlib functions, the reader and the records are held by reference and must outlive the
  // builder.
  const ZlibLibrary& zlib_;
  const ReadBytes& read_;
  std::vector<PatchRecord>& records_;
  std::vector<uint8_t> source_;  // the source under what is put
  std::vector<uint8_t> other_;   // what a copy reads
  uint32_t crc_ = 0;
  std::string failure_;
};

PatchRecords Damaged(const std::string& why) { return {std::nullopt, "the BPS patch is damaged: " + why}; }

// The source's CRC-32, read through in pieces; the reason when it cannot be read.
std::optional<std::string> SourceCrc(const ZlibLibrary& z, const ReadBytes& read, int64_t length, uint32_t& crc) {
  std::vector<uint8_t> piece(kPiece);
  crc = 0;
  for (int64_t at = 0; at < length;) {
    const size_t size = static_cast<size_t>(std::min<int64_t>(length - at, kPiece));
    if (const int error = read(at, {piece.data(), size}); error != 0) return patchfile::ReadFailure(at, error);
    crc = Crc32(z, crc, piece.data(), size);
    at += static_cast<int64_t>(size);
  }
  return std::nullopt;
}

// Moves a copy's offset by the signed step the patch gives; false where the
// result lies outside [0, limit].
bool Step(NumberReader& in, int64_t& offset, int64_t limit) {
  int64_t coded = 0;
  if (!in.Read(coded)) return false;
  // The lowest bit is the sign and the rest the distance: 4 moves forward by 2, 5 moves back by 2.
  const int64_t step = coded >> 1;
  offset = (coded & 1) != 0 ? offset - step : offset + step;
  return offset >= 0 && offset <= limit;
}

}  // namespace

PatchRecords ApplyBps(std::string_view patch, int64_t fileLength, const ReadBytes& readSource) {
  if (patch.substr(0, 4) != "BPS1") return {std::nullopt, "this is not a BPS patch: it does not begin with BPS1"};
  // The shortest form is 19 bytes: the signature, three numbers of one byte each, and the trailer.
  if (patch.size() < 4 + 3 + kTrailer) return Damaged("it is too short to be one");
  if (!readSource) return {std::nullopt, "a BPS patch cannot be applied without the file's bytes to read"};
  std::string why;
  const ZlibLibrary* zlib = Zlib(why);
  if (zlib == nullptr) return {std::nullopt, ZlibMissing(why)};
  const auto* bytes = reinterpret_cast<const uint8_t*>(patch.data());
  const uint32_t ownCrc = LittleEndian32(patch, patch.size() - 4);
  // Covers everything before the last four bytes, and comes before any length or action is
  // believed.
  if (const uint32_t crc = Crc32(*zlib, 0, bytes, patch.size() - 4); crc != ownCrc) {
    return Damaged("its own CRC-32 is " + Hex(ownCrc) + ", and its bytes give " + Hex(crc));
  }
  // The view leaves out the trailer, so checksum bytes cannot be taken for actions. It still
  // starts at the patch's first byte, so in.At also indexes bytes.
  NumberReader in{patch.substr(0, patch.size() - kTrailer), 4};
  int64_t sourceLength = 0, targetLength = 0, metadata = 0;
  if (!in.Read(sourceLength) || !in.Read(targetLength) || !in.Read(metadata) ||
      metadata > static_cast<int64_t>(in.Bytes.size() - in.At)) {
    return Damaged("its header is cut short or holds a number too large");
  }
  in.At += static_cast<size_t>(metadata);
  if (sourceLength != fileLength) {
    return {std::nullopt, "the BPS patch is for a file of " + std::to_string(sourceLength) +
                              " bytes, and this one has " + std::to_string(fileLength)};
  }
  if (targetLength != sourceLength) {
    return {std::nullopt, "the BPS patch makes a file of " + std::to_string(targetLength) + " bytes from one of " +
                              std::to_string(sourceLength) + ", and nothing here grows or shrinks a file"};
  }
  // The trailer holds the source's CRC-32, then the target's, then the patch's own.
  const uint32_t wantSource = LittleEndian32(patch, patch.size() - kTrailer);
  const uint32_t wantTarget = LittleEndian32(patch, patch.size() - kTrailer + 4);
  uint32_t sourceCrc = 0;
  if (auto failure = SourceCrc(*zlib, readSource, fileLength, sourceCrc)) return {std::nullopt, *failure};
  if (sourceCrc != wantSource) {
    return {std::nullopt, "the BPS patch is for another file: its source's CRC-32 is " + Hex(wantSource) +
                              ", and this file's is " + Hex(sourceCrc)};
  }
  std::vector<PatchRecord> records;
  TargetBuilder target(*zlib, readSource, records);
  // Each kind of copy has its own offset, which moves only with copies of that kind.
  int64_t sourceAt = 0, targetAt = 0;
  for (int64_t out = 0; out < targetLength;) {
    int64_t command = 0;
    if (!in.Read(command)) return Damaged("its actions end before the file's end");
    // Lengths are stored less one, so an action makes at least one byte and the loop moves on.
    // Command 13 is a TargetRead (13 & 3 = 1) of (13 >> 2) + 1 = 4 bytes.
    const int64_t length = (command >> 2) + 1;
    const auto where = [out] { return "its action at " + Hex(static_cast<uint64_t>(out)); };
    if (length > targetLength - out) return Damaged(where() + " runs past the end of the file");
    bool done = true;
    switch (static_cast<Action>(command & 3)) {
      case kSourceRead:
        done = target.Keep(out, length);
        break;
      case kTargetRead:
        if (length > static_cast<int64_t>(in.Bytes.size() - in.At)) return Damaged(where() + " is cut short");
        done = target.Put(out, {bytes + in.At, static_cast<size_t>(length)});
        in.At += static_cast<size_t>(length);
        break;
      case kSourceCopy:
        // Step may leave the offset right at the source's end; the length test then refuses the
        // copy, as at least one byte is wanted.
        if (!Step(in, sourceAt, sourceLength) || length > sourceLength - sourceAt) {
          return Damaged(where() + " copies from outside the source");
        }
        done = target.CopySource(out, sourceAt, length);
        sourceAt += length;
        break;
      case kTargetCopy:
        // The limit is the last byte built. At out 0 it is -1, so a patch cannot begin with a
        // TargetCopy. The length needs no such test, as a copy may run on into its own output.
        if (!Step(in, targetAt, out - 1)) return Damaged(where() + " copies target bytes not yet made");
        done = target.CopyTarget(out, targetAt, length);
        targetAt += length;
        break;
    }
    if (!done) return {std::nullopt, target.Failure()};
    out += length;
  }
  // The loop ends as soon as the target is full, so whatever is left here belongs to no action.
  if (in.At != in.Bytes.size()) {
    return Damaged(patchfile::ByteCount(in.Bytes.size() - in.At) + " after its last action");
  }
  // The records are given out only after the whole target's checksum matches.
  if (target.Crc() != wantTarget) {
    return {std::nullopt, "the BPS patch does not make the file it promises: its target's CRC-32 is " +
                              Hex(wantTarget) + ", and the result's is " + Hex(target.Crc())};
  }
  return {std::move(records), ""};
}

uint32_t Crc32AcrossChanges(const ZlibLibrary& zlib, uint32_t crc, const std::vector<ChangeRun>& runs,
                            int64_t fileLength) {
  // Collects the CRC of the XOR of both files. That XOR is zero outside the runs, and a register
  // of 0 stays 0 over zero bytes, so what lies before a run needs no work.
  uint32_t difference = 0;
  std::vector<uint8_t> flipped;
  for (const ChangeRun& run : runs) {
    const size_t size = std::min(run.Old.size(), run.New.size());
    uint32_t raw = 0;
    for (size_t done = 0; done < size;) {
      const size_t piece = std::min(size - done, kPiece);
      flipped.resize(piece);
      for (size_t k = 0; k < piece; ++k) flipped[k] = run.Old[done + k] ^ run.New[done + k];
      // zlib inverts the register on the way in and out; the two inversions here cancel that and
      // carry the bare register from piece to piece.
      raw = ~Crc32(zlib, ~raw, flipped.data(), piece);
      done += piece;
    }
    // The unchanged bytes behind the run count as zeros: in a file of 100 bytes, a run of 4 at
    // offset 10 is followed by 86. The runs' shares combine by XOR, so their order does not
    // matter.
    difference ^= ShiftedByZeros(zlib, raw, fileLength - run.Offset - static_cast<int64_t>(size));
  }
  return crc ^ difference;
}

PatchBytes WriteBps(const std::vector<ChangeRun>& runs, int64_t fileLength, uint32_t sourceCrc, uint32_t targetCrc) {
  PatchRecords changed = patchfile::ChangedRecords(runs, kBridge);
  if (!changed.Records) return {std::nullopt, changed.Refusal};
  const std::vector<PatchRecord>& records = *changed.Records;
  // Looks at the last run alone, which is enough only while the runs are in ascending order.
  if (!runs.empty() && runs.back().Offset + static_cast<int64_t>(runs.back().New.size()) > fileLength) {
    return {std::nullopt, "a change at " + Hex(static_cast<uint64_t>(runs.back().Offset)) +
                              " lies past the end of the file (" + Hex(static_cast<uint64_t>(fileLength)) + ")"};
  }
  std::string why;
  const ZlibLibrary* zlib = Zlib(why);
  if (zlib == nullptr) return {std::nullopt, ZlibMissing(why)};
  // Checksums that do not fit the runs would make a patch that ApplyBps refuses, so they are
  // caught before anything is written.
  if (const uint32_t expected = Crc32AcrossChanges(*zlib, sourceCrc, runs, fileLength); expected != targetCrc) {
    return {std::nullopt, "the CRC-32s given do not fit the changes: " + Hex(sourceCrc) + " before them gives " +
                              Hex(expected) + " after, not " + Hex(targetCrc)};
  }
  std::string out = "BPS1";
  // Source and target have the same length, so it is written twice; the 0 after them means no
  // metadata.
  PutNumber(out, static_cast<uint64_t>(fileLength));
  PutNumber(out, static_cast<uint64_t>(fileLength));
  PutNumber(out, 0);
  // The length must be at least 1, since it is stored less one: a TargetRead of 4 bytes becomes 3
  // << 2 | 1 = 13.
  const auto action = [&out](Action kind, size_t length) { PutNumber(out, (uint64_t{length} - 1) << 2 | kind); };
  // done is the target offset reached so far; targetAt follows the reader's offset for target
  // copies and must change exactly as it does there.
  int64_t done = 0, targetAt = 0;
  for (const PatchRecord& record : records) {
    // Unchanged bytes between records come from the source. Without a gap there is no action, as a
    // length of 0 cannot be written.
    if (record.Offset > done) action(kSourceRead, static_cast<size_t>(record.Offset - done));
    const std::vector<uint8_t>& b = record.Bytes;
    for (size_t i = 0; i < b.size();) {
      size_t run = 1;
      while (i + run < b.size() && b[i + run] == b[i]) ++run;
      if (run >= kRunWorth) {
        // One byte read, then copied from itself: a run of any length.
        action(kTargetRead, 1);
        out += static_cast<char>(b[i]);
        const int64_t from = record.Offset + static_cast<int64_t>(i);
        // A run of 20 is one byte read and 19 copied from it, a distance of 1 that CopyTarget
        // repeats.
        action(kTargetCopy, run - 1);
        PutNumber(out, from >= targetAt ? static_cast<uint64_t>(from - targetAt) << 1
                                        : static_cast<uint64_t>(targetAt - from) << 1 | 1);
        // The copy read run - 1 bytes from from, and the reader's offset ends behind them. With 20
        // equal bytes at 100 that is 119.
        targetAt = from + static_cast<int64_t>(run) - 1;
        i += run;
        continue;
      }
      // Gathers the bytes up to the next run worth its own actions, or to the record's end.
      size_t end = i + 1;
      for (size_t same = 1; end < b.size(); ++end) {
        same = b[end] == b[end - 1] ? same + 1 : 1;
        if (same == kRunWorth) {
          // Goes back to the run's first byte, so the next round finds it whole. After two other
          // bytes, a run at indexes 2 to 17 is noticed at 17, and end becomes 2. It stays above i,
          // because the run at i itself was too short.
          end -= kRunWorth - 1;
          break;
        }
      }
      action(kTargetRead, end - i);
      out.append(b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
    done = record.Offset + static_cast<int64_t>(b.size());
  }
  // The actions must reach the file's end, or ApplyBps refuses the patch.
  if (done < fileLength) action(kSourceRead, static_cast<size_t>(fileLength - done));
  PutLittleEndian32(out, sourceCrc);
  PutLittleEndian32(out, targetCrc);
  // Comes last, as it also covers the two checksums just written.
  PutLittleEndian32(out, Crc32(*zlib, 0, reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  return {std::move(out), ""};
}

}  // namespace quor
