// SPDX-License-Identifier: MIT
#include "patchfile/patch_text.h"

#include <cstdio>
#include <cstring>

namespace quor::patchfile {

// Words refusals and reduces change runs to the records a patch form writes. The text helpers keep
// no state; ChangedRecords names offsets through Hex and returns either records or a refusal, so
// one bad run discards what was gathered before it.
std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 24;
  std::string quoted = "\"";
  for (size_t k = 0; k < text.size() && k < kShown; ++k) {
    // Unsigned first: where char is signed, a byte of 0xE9 would otherwise reach %02X
    // sign-extended and print as FFFFFFE9.
    const auto ch = static_cast<unsigned char>(text[k]);
    if (ch >= 0x20 && ch < 0x7F && ch != '\\' && ch != '"') {
      quoted += static_cast<char>(ch);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
      quoted += escaped;
    }
  }
  if (text.size() > kShown) quoted += "...";
  return quoted + "\"";
}

std::string ByteCount(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string ReadFailure(int64_t offset, int error) {
  return "the file could not be read at " + Hex(static_cast<uint64_t>(offset)) + " (" + std::strerror(error) + ")";
}

PatchRecords ChangedRecords(const std::vector<ChangeRun>& runs, size_t bridge) {
  std::vector<PatchRecord> records;
  std::vector<uint8_t> gap;  // unchanged bytes since the last record, all held by the runs
  int64_t end = 0;
  for (const ChangeRun& run : runs) {
    if (run.Offset < 0) return {std::nullopt, "a change lies before the start of the file"};
    const std::string at = Hex(static_cast<uint64_t>(run.Offset));
    if (run.Old.size() != run.New.size()) {
      return {std::nullopt, "the change at " + at + " has old and new bytes of different lengths"};
    }
    if (run.Offset < end) return {std::nullopt, "the changes overlap or are out of order at " + at};
    if (run.Offset != end) gap.assign(bridge + 1, 0);  // a byte no run holds: no bridge
    for (size_t k = 0; k < run.New.size(); ++k) {
      if (run.Old[k] == run.New[k]) {
        // One byte past the bridge already shows that the gap is too wide, so gap stops growing at
        // bridge + 1 however long the unchanged stretch is.
        if (gap.size() <= bridge) gap.push_back(run.New[k]);
        continue;
      }
      const int64_t offset = run.Offset + static_cast<int64_t>(k);
      // With bridge 2, old 01 02 03 04 and new 11 02 03 14 give one record of four bytes; with
      // bridge 1 the gap of two is too wide, and 14 starts a second record.
      if (records.empty() || gap.size() > bridge) {
        records.push_back({offset, {}});
      } else {
        records.back().Bytes.insert(records.back().Bytes.end(), gap.begin(), gap.end());
      }
      gap.clear();
      records.back().Bytes.push_back(run.New[k]);
    }
    end = run.Offset + static_cast<int64_t>(run.New.size());
  }
  return {std::move(records), ""};
}

}  // namespace quor::patchfile
