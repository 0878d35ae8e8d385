// SPDX-License-Identifier: MIT
#include "expression/place_expression.h"

#include <cstdio>

namespace quor {
namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsSign(char ch) { return ch == '+' || ch == '-'; }
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

// 99 lies above both bases, so a character that is no digit fails the same test as one too large
// for the base: 'a' gives 10, good in base 16 and -1 in base 10.
int DigitOf(char ch, int base) {
  const char lower = Lower(ch);
  const int digit = lower >= '0' && lower <= '9' ? lower - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 99;
  return digit < base ? digit : -1;
}

// The size is taken in unsigned arithmetic because negating the lowest int64_t would overflow; -31
// comes out as -0x1F.
std::string HexOf(int64_t value) {
  char text[32];
  const uint64_t size = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::snprintf(text, sizeof text, "%s0x%llX", value < 0 ? "-" : "", static_cast<unsigned long long>(size));
  return text;
}

Place Refused(std::string why) { return {std::nullopt, std::move(why)}; }

// One pass from left to right: at_ only moves forward, and the first refusal ends the reading. It
// keeps a view and a reference, so the text and the context must outlive it.
class Reader {
 public:
  Reader(std::string_view text, const PlaceContext& context) : text_(text), context_(context) {}

  Place Read() {
    SkipBlanks();
    if (at_ == text_.size()) return Refused("no place given");
    int64_t total = 0;
    // The sign is left unread here, so that the loop below takes it as its first operator: with
    // the cursor at 32, "+0x10" starts at 32 and ends at 48.
    if (IsSign(text_[at_])) {
      if (!context_.Cursor) return Refused("there is no cursor to count " + std::string(Trimmed()) + " from");
      total = *context_.Cursor;
    } else if (Place first = Term(); first.Offset) {
      total = *first.Offset;
    } else {
      return first;
    }
    for (SkipBlanks(); at_ < text_.size(); SkipBlanks()) {
      const char sign = text_[at_];
      if (!IsSign(sign)) return Refused("not understood: " + std::string(Token()));
      ++at_;
      SkipBlanks();
      // Term looks at its token's first character, so it must not be called at the end of the text
      // or on a sign; "5+-3" is refused here.
      if (at_ == text_.size() || IsSign(text_[at_])) return Refused(std::string("a number is missing after ") + sign);
      const Place term = Term();
      if (!term.Offset) return term;
      // Only the final total has to lie in the file: with 100 bytes, "90+20-15" passes through 110
      // and gives 95.
      const bool overflow = sign == '+' ? __builtin_add_overflow(total, *term.Offset, &total)
                                        : __builtin_sub_overflow(total, *term.Offset, &total);
      if (overflow) return Refused("too large: " + std::string(Trimmed()));
    }
    // Must come before the range checks: in an empty file `end` is -1, which would be reported as
    // before the start.
    if (context_.FileLength <= 0) return Refused("the file is empty");
    if (total < 0) return Refused(HexOf(total) + " is before the start of the file");
    if (total >= context_.FileLength) {
      return Refused(HexOf(total) + " is past the end (" + HexOf(context_.FileLength) + ")");
    }
    return {total, ""};
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  std::string_view Trimmed() const {
    size_t from = 0, to = text_.size();
    while (from < to && IsBlank(text_[from])) ++from;
    while (to > from && IsBlank(text_[to - 1])) --to;
    return text_.substr(from, to - from);
  }
  // The term's text: up to a blank or a sign.
  std::string_view Token() {
    const size_t from = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_]) && !IsSign(text_[at_])) ++at_;
    return text_.substr(from, at_ - from);
  }

  Place Term() {
    const std::string_view token = Token();
    const std::string notUnderstood = "not understood: " + std::string(token);
    if (token.size() == 3 && Lower(token[0]) == 'e' && Lower(token[1]) == 'n' && Lower(token[2]) == 'd') {
      return {context_.FileLength - 1, ""};
    }
    if (Lower(token[0]) == 'm') return Marker(token.substr(1), notUnderstood);
    const bool hex = token.size() > 1 && token[0] == '0' && Lower(token[1]) == 'x';
    const int base = hex ? 16 : 10;
    std::string_view digits = token.substr(hex ? 2 : 0);
    // 's' is no hexadecimal digit, so the suffix is unambiguous in both bases: "0x10s" is sector
    // 16, byte 8192 with sectors of 512.
    const bool sector = !digits.empty() && Lower(digits.back()) == 's';
    if (sector) digits.remove_suffix(1);
    if (digits.empty()) return Refused(notUnderstood);
    int64_t value = 0;
    for (const char ch : digits) {
      const int digit = DigitOf(ch, base);
      if (digit < 0) return Refused(notUnderstood);
      if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, digit, &value)) {
        return Refused("too large: " + std::string(token));
      }
    }
    if (sector && __builtin_mul_overflow(value, context_.SectorSize, &value)) {
      return Refused("too large: " + std::string(token));
    }
    return {value, ""};
  }

  Place Marker(std::string_view number, const std::string& notUnderstood) const {
    if (number.empty()) return Refused(notUnderstood);
    // Digits are checked before the length, so "m1x" is not understood while "m12" is told which
    // markers there are. The one digit left then indexes the ten markers within bounds.
    for (const char ch : number) {
      if (DigitOf(ch, 10) < 0) return Refused(notUnderstood);
    }
    if (number.size() > 1) return Refused("there is no marker " + std::string(number) + ": the markers are m0 to m9");
    const auto& marker = context_.Markers[static_cast<size_t>(number[0] - '0')];
    if (!marker) return Refused("marker " + std::string(number) + " is not set");
    return {*marker, ""};
  }

  std::string_view text_;
  const PlaceContext& context_;
  size_t at_ = 0;
};

}  // namespace

Place PlaceOf(std::string_view text, const PlaceContext& context) { return Reader(text, context).Read(); }

}  // namespace quor
