// SPDX-License-Identifier: MIT
#include "patchfile/xxd_lines.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "patchfile/patch_text.h"

namespace quor {
namespace {

// Converts between xxd's dump lines and patch records. For reading, ReadLine parses one line into
// an offset and bytes or gives a reason to refuse it; ReadXxdLines puts the line number before
// that reason, or joins the bytes to the records. The first refused line ends the read without
// records. For writing, the runs go through ChangedRecords and its records are printed.
int DigitOf(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// A byte as xxd's text column shows it.
char Shown(uint8_t byte) { return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.'; }

struct Line {
  int64_t Offset = 0;
  std::vector<uint8_t> Bytes;
};

// The text column of an xxd -e dump shows each group's bytes in the file's
// order, the hex digits in the reverse: a column that reads as the groups
// turned round (and not as they stand) tells such a dump.
bool ReadsTurnedRound(std::string_view column, const std::vector<uint8_t>& bytes, const std::vector<size_t>& groups) {
  // An -e dump of the bytes ABCD has the digits 44434241 beside the column ABCD, so straight
  // becomes DCBA and turned ABCD. A column that reads the same both ways, such as all dots, proves
  // nothing and passes.
  std::string straight, turned;
  size_t at = 0;
  for (const size_t size : groups) {
    for (size_t k = 0; k < size; ++k) {
      straight += Shown(bytes[at + k]);
      turned += Shown(bytes[at + size - 1 - k]);
    }
    at += size;
  }
  return column == turned && column != straight;
}

// One line into line; the reason when it is not of xxd's form.
std::optional<std::string> ReadLine(std::string_view text, Line& line) {
  size_t p = 0;
  while (p < text.size() && IsBlank(text[p])) ++p;
  const std::string_view start = text.substr(p);
  if (start.empty()) return std::nullopt;
  if (start == "*") {
    return "\"*\" stands for lines of zeros that xxd -a left out, which cannot be applied: dump without -a";
  }
  uint64_t offset = 0;
  const size_t first = p;
  for (; p < text.size() && DigitOf(text[p]) >= 0; ++p) {
    // Checked before the shift, which could otherwise reach the sign bit or lose high bits:
    // 7FFFFFFFFFFFFFFF passes, 8000000000000000 is refused at its last digit.
    if (offset > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) >> 4)) {
      return "the offset " + patchfile::Quoted(start) + " is too large";
    }
    offset = offset << 4 | static_cast<uint64_t>(DigitOf(text[p]));
  }
  if (p == first || p == text.size() || text[p] != ':') return "not understood: " + patchfile::Quoted(start);
  line.Offset = static_cast<int64_t>(offset);
  ++p;
  // Groups of digit pairs, one space before each.
  std::vector<size_t> groups;
  // A second blank ends the groups, because the character after the first is then no digit. This
  // keeps a text column such as "cafe" from being read as bytes.
  while (p + 1 < text.size() && text[p] == ' ' && DigitOf(text[p + 1]) >= 0) {
    const size_t from = ++p;
    for (; p < text.size() && DigitOf(text[p]) >= 0; ++p) {}
    if ((p - from) % 2 != 0) return "half a byte in " + patchfile::Quoted(text.substr(from, p - from));
    for (size_t k = from; k < p; k += 2) {
      line.Bytes.push_back(static_cast<uint8_t>(DigitOf(text[k]) << 4 | DigitOf(text[k + 1])));
    }
    groups.push_back((p - from) / 2);
  }
  // Keeps the line's end within int64_t, which the sum in ReadXxdLines relies on. The subtraction
  // cannot wrap, as offset has passed the check above.
  if (line.Bytes.size() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - offset) {
    return "the offset " + patchfile::Quoted(start) + " is too large";
  }
  const std::string_view rest = text.substr(p);
  size_t blanks = 0;
  while (blanks < rest.size() && IsBlank(rest[blanks])) ++blanks;
  if (blanks == rest.size()) return std::nullopt;
  // One space before something that is no digit is refused, as in "41 zz"; a single tab is enough
  // to set off a text column.
  if (blanks < 2 && rest[0] != '\t') return "not understood: " + patchfile::Quoted(rest.substr(blanks));
  // The text column: as many characters as bytes, at the line's end.
  const size_t width = line.Bytes.size();
  if (rest.size() >= blanks + width && ReadsTurnedRound(rest.substr(rest.size() - width), line.Bytes, groups)) {
    return "its text column reads as the bytes turned round in each group, as xxd -e prints them, "
           "which cannot be applied: dump without -e";
  }
  return std::nullopt;
}

}  // namespace

PatchRecords ReadXxdLines(std::string_view text) {
  std::vector<PatchRecord> records;
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line;
    if (const auto failure = ReadLine(raw, line)) {
      return {std::nullopt, "line " + std::to_string(number) + ": " + *failure};
    }
    // Blank lines and lines with an offset alone add nothing, but still count in number.
    if (line.Bytes.empty()) continue;
    // A line at 0x10 extends a record of 16 bytes at 0. Only the last record is compared, so a
    // line that goes back starts a new one.
    if (!records.empty() &&
        records.back().Offset + static_cast<int64_t>(records.back().Bytes.size()) == line.Offset) {
      records.back().Bytes.insert(records.back().Bytes.end(), line.Bytes.begin(), line.Bytes.end());
    } else {
      records.push_back({line.Offset, std::move(line.Bytes)});
    }
  }
  return {std::move(records), ""};
}

PatchBytes WriteXxdLines(const std::vector<ChangeRun>& runs) {
  PatchRecords changed = patchfile::ChangedRecords(runs);
  if (!changed.Records) return {std::nullopt, changed.Refusal};
  std::string text;
  for (const PatchRecord& record : *changed.Records) {
    for (size_t k = 0; k < record.Bytes.size(); ++k) {
      char part[32];
      // Counted from the record's start, not aligned to 16: 20 bytes from 0x102 give lines at
      // 00000102 and 00000112.
      if (k % 16 == 0) {
        if (k > 0) text += '\n';
        std::snprintf(part, sizeof part, "%08llx:", static_cast<unsigned long long>(record.Offset) + k);
        text += part;
      }
      std::snprintf(part, sizeof part, "%s%02x", k % 2 == 0 ? " " : "", record.Bytes[k]);
      text += part;
    }
    text += '\n';
  }
  return {std::move(text), ""};
}

}  // namespace quor
