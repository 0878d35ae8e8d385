// SPDX-License-Identifier: MIT
#include "patchfile/ips_patch.h"

#include <algorithm>
#include <string>

#include "patchfile/patch_text.h"

namespace quor {
namespace {

using patchfile::Hex;

constexpr int64_t kAddressable = int64_t{1} << 24;
constexpr int64_t kEofOffset = 0x454F46;  // "EOF"
constexpr size_t kLargestRecord = 0xFFFF;
// A run record costs 8 bytes; inside a record it also splits the bytes around
// it into two records of 5 bytes' overhead each, so from 14 bytes on it pays.
constexpr size_t kRunWorth = 14;
// Unchanged bytes cheaper to write again than a record's 5 bytes of offset and size.
constexpr size_t kBridge = 4;

uint32_t BigEndian(std::string_view bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t k = 0; k < width; ++k) value = value << 8 | static_cast<uint8_t>(bytes[at + k]);
  return value;
}

void PutBigEndian(std::string& out, uint32_t value, size_t width) {
  for (size_t k = width; k-- > 0;) out += static_cast<char>(value >> (8 * k) & 0xFF);
}

// How many bytes from `from` equal the first, up to cap.
size_t RunAt(const std::vector<uint8_t>& bytes, size_t from, size_t cap) {
  size_t run = 1;
  while (run < cap && from + run < bytes.size() && bytes[from + run] == bytes[from]) ++run;
  return run;
}

// The file's byte at offset after the change, from the runs where they hold
// it; 0, the error number of the read, or -1 where there is no way to read it.
int ByteAfterChange(const std::vector<ChangeRun>& runs, int64_t offset, const ReadBytes& readTarget, uint8_t& byte) {
  for (const ChangeRun& run : runs) {
    if (offset >= run.Offset && offset < run.Offset + static_cast<int64_t>(run.New.size())) {
      byte = run.New[static_cast<size_t>(offset - run.Offset)];
      return 0;
    }
  }
  return readTarget ? readTarget(offset, {&byte, 1}) : -1;
}

// One record's bytes as IPS records; none begins at 0x454F46, since the record
// itself does not and a piece that would begins a byte earlier, writing that
// byte twice with the same value.
void PutRecord(std::string& out, const PatchRecord& record) {
  const std::vector<uint8_t>& b = record.Bytes;
  for (size_t i = 0; i < b.size();) {
    size_t start = i;
    if (record.Offset + static_cast<int64_t>(start) == kEofOffset) --start;
    PutBigEndian(out, static_cast<uint32_t>(record.Offset + static_cast<int64_t>(start)), 3);
    const size_t run = RunAt(b, start, kLargestRecord);
    if (run >= kRunWorth) {
      PutBigEndian(out, 0, 2);
      PutBigEndian(out, static_cast<uint32_t>(run), 2);
      out += static_cast<char>(b[start]);
      i = start + run;
      continue;
    }
    size_t end = std::max(start + 1, i + 1);
    while (end < b.size() && end - start < kLargestRecord && RunAt(b, end, kRunWorth) < kRunWorth) ++end;
    PutBigEndian(out, static_cast<uint32_t>(end - start), 2);
    out.append(b.begin() + static_cast<std::ptrdiff_t>(start), b.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
}

}  // namespace

PatchRecords ReadIps(std::string_view patch) {
  if (patch.substr(0, 5) != "PATCH") return {std::nullopt, "this is not an IPS patch: it does not begin with PATCH"};
  std::vector<PatchRecord> records;
  size_t p = 5;
  for (;;) {
    if (p + 3 > patch.size()) return {std::nullopt, "the IPS patch has no EOF: it may be cut short"};
    if (patch.substr(p, 3) == "EOF") break;
    const int64_t offset = BigEndian(patch, p, 3);
    const std::string cut = "the IPS patch ends inside its record for " + Hex(static_cast<uint64_t>(offset));
    if (p + 5 > patch.size()) return {std::nullopt, cut};
    const size_t size = BigEndian(patch, p + 3, 2);
    p += 5;
    if (size == 0) {
      if (p + 3 > patch.size()) return {std::nullopt, cut};
      const size_t count = BigEndian(patch, p, 2);
      if (count == 0) {
        return {std::nullopt, "the IPS patch is damaged: its run at " + Hex(static_cast<uint64_t>(offset)) +
                                  " repeats a byte 0 times"};
      }
      records.push_back({offset, std::vector<uint8_t>(count, static_cast<uint8_t>(patch[p + 2]))});
      p += 3;
    } else {
      if (p + size > patch.size()) return {std::nullopt, cut};
      records.push_back({offset, std::vector<uint8_t>(patch.begin() + static_cast<std::ptrdiff_t>(p),
                                                      patch.begin() + static_cast<std::ptrdiff_t>(p + size))});
      p += size;
    }
  }
  const size_t after = patch.size() - (p + 3);
  if (after == 3) {
    return {std::nullopt, "the IPS patch would cut the file to " + Hex(BigEndian(patch, p + 3, 3)) +
                              " bytes, and nothing here shortens a file"};
  }
  if (after != 0) return {std::nullopt, "the IPS patch is damaged: " + patchfile::ByteCount(after) + " after its EOF"};
  return {std::move(records), ""};
}

PatchBytes WriteIps(const std::vector<ChangeRun>& runs, const ReadBytes& readTarget) {
  PatchRecords changed = patchfile::ChangedRecords(runs, kBridge);
  if (!changed.Records) return {std::nullopt, changed.Refusal};
  std::string out = "PATCH";
  for (PatchRecord& record : *changed.Records) {
    const int64_t end = record.Offset + static_cast<int64_t>(record.Bytes.size());
    if (end > kAddressable) {
      return {std::nullopt, "IPS cannot address past 16 MiB (a change at " +
                                Hex(static_cast<uint64_t>(std::max(record.Offset, kAddressable))) + ")"};
    }
    if (record.Offset == kEofOffset) {
      uint8_t before = 0;
      if (const int error = ByteAfterChange(runs, kEofOffset - 1, readTarget, before); error != 0) {
        const std::string why = error < 0 ? "the byte before it is not known"
                                          : patchfile::ReadFailure(kEofOffset - 1, error) + " for the byte before it";
        return {std::nullopt, "IPS cannot begin a record at 0x454F46, which reads as its EOF, and " + why};
      }
      record.Bytes.insert(record.Bytes.begin(), before);
      --record.Offset;
    }
    PutRecord(out, record);
  }
  out += "EOF";
  return {std::move(out), ""};
}

}  // namespace quor
