// SPDX-License-Identifier: MIT
#include "features/places/marker_set.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "core/text.h"

namespace quor {
namespace {

// Turns a marker set into lines of text and back. EncodeMarkers writes this first line, the key's
// line and a line for each set marker; DecodeMarkers checks them in the same order and hands over
// a set only when every line has passed. Escape and Unescape are a pair, so that a line end in a
// key or a note cannot split its line. The first line is compared whole: with other words here,
// texts kept earlier would be refused as damaged.
constexpr std::string_view kFirstLine = "quorlin markers 1";
constexpr std::string_view kKeyLabel = "key ";

// The backslash is one of them because it opens an escape: left plain, a note that holds the four
// characters \x41 would come back as A.
bool Escaped(uint8_t byte) { return byte < 32 || byte == 127 || byte == '\\'; }

std::string Escape(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    if (!Escaped(byte)) {
      out += ch;
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", byte);
    out += code;
  }
  return out;
}

// The text an escaped one stands for; none where it is not one Escape writes.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte != '\\') {
      if (Escaped(byte)) return std::nullopt;
      out += text[at];
      continue;
    }
    // An escape takes four characters, at to at + 3. With \x0A as the whole text, 3 >= 4 fails and
    // it is read; with \x0 the last digit is missing and the text is refused.
    if (at + 3 >= text.size() || text[at + 1] != 'x') return std::nullopt;
    const std::optional<int> high = DigitValue(static_cast<uint8_t>(text[at + 2]), 16);
    const std::optional<int> low = DigitValue(static_cast<uint8_t>(text[at + 3]), 16);
    if (!high || !low) return std::nullopt;
    // \x5C gives 5 * 16 + 12 = 92, the backslash itself.
    out += static_cast<char>(*high * 16 + *low);
    at += 3;
  }
  return out;
}

// The lines are views into text, which must outlive them. A line end closes its line and opens no
// empty one after it: "a\nb\n" gives two lines.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // A last line without its line end was cut short.
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// "N OFFSET NOTE", or "N OFFSET" for a marker without a note.
bool ReadMarkerLine(std::string_view line, int& number, Marker& marker) {
  // The shortest line is a digit, a blank and one digit of the offset, "3 0".
  if (line.size() < 3 || line[0] < '0' || line[0] > '9' || line[1] != ' ') return false;
  number = line[0] - '0';
  line.remove_prefix(2);
  const char* end = line.data() + line.size();
  const auto [rest, error] = std::from_chars(line.data(), end, marker.Offset);
  // An offset too large for 64 bits comes back as an error, and a minus sign is read as part of
  // the number, so the sign is checked apart.
  if (error != std::errc() || rest == line.data() || marker.Offset < 0) return false;
  if (rest == end) return true;
  if (*rest != ' ') return false;
  // In "7 4096 stub" rest stands at the blank after 4096, and the note is the four characters
  // behind it.
  const std::optional<std::string> note = Unescape(std::string_view(rest + 1, static_cast<size_t>(end - rest - 1)));
  // Measured after unescaping: \x0A counts as one character of the note, not as four.
  if (!note || note->size() > static_cast<size_t>(kMostNoteLength)) return false;
  marker.Note = *note;
  return true;
}

}  // namespace

std::string EncodeMarkers(const std::string& key, const MarkerSet& markers) {
  std::string text = std::string(kFirstLine) + "\n" + std::string(kKeyLabel) + Escape(key) + "\n";
  for (int n = 0; n < kMarkerCount; ++n) {
    const std::optional<Marker>& marker = markers[static_cast<size_t>(n)];
    if (!marker) continue;
    text += std::to_string(n) + " " + std::to_string(marker->Offset);
    if (!marker->Note.empty()) text += " " + Escape(marker->Note);
    text += "\n";
  }
  return text;
}

Refusal DecodeMarkers(std::string_view text, const std::string& key, MarkerSet& markers) {
  // A file made but never written (the run ended first) holds no markers.
  if (text.empty()) {
    markers = {};
    return std::nullopt;
  }
  const auto damaged = [](size_t line) { return "marker file is damaged at line " + std::to_string(line + 1); };
  if (text.back() != '\n') return damaged(LinesOf(text).size() - 1);
  const std::vector<std::string_view> lines = LinesOf(text);
  if (lines[0] != kFirstLine) return damaged(0);
  if (lines.size() < 2 || !lines[1].starts_with(kKeyLabel)) return damaged(1);
  const std::optional<std::string> stored = Unescape(lines[1].substr(kKeyLabel.size()));
  if (!stored) return damaged(1);
  // Two keys with one file name: the store is another file's, and stays so.
  if (*stored != key) return std::string("marker file holds another file's markers");
  MarkerSet read;
  for (size_t k = 2; k < lines.size(); ++k) {
    int number = 0;
    Marker marker;
    // A second line for the same number is damage as well, since neither could be preferred.
    if (!ReadMarkerLine(lines[k], number, marker) || read[static_cast<size_t>(number)]) return damaged(k);
    read[static_cast<size_t>(number)] = std::move(marker);
  }
  markers = std::move(read);
  return std::nullopt;
}

int MarkerAt(const MarkerSet& markers, int64_t offset) {
  for (int n = 0; n < kMarkerCount; ++n) {
    if (markers[static_cast<size_t>(n)] && markers[static_cast<size_t>(n)]->Offset == offset) return n;
  }
  return -1;
}

}  // namespace quor
