// SPDX-License-Identifier: MIT
// The matcher on every instruction set this processor runs, against a plain
// byte-by-byte look. Each span is a heap block of exactly its size, so that the
// sanitizer build catches a vector loop that reads past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "matcher/matcher.h"

namespace quor {
namespace {

const char* NameOf(Matcher::Isa isa) {
  switch (isa) {
    case Matcher::Isa::kAvx512: return "AVX-512";
    case Matcher::Isa::kAvx2: return "AVX2";
    case Matcher::Isa::kSse2: return "SSE2";
    default: return "portable";
  }
}

bool MatchesAt(const std::string& data, size_t at, const SearchPattern& p) {
  for (size_t k = 0; k < p.Length(); ++k) {
    if (!p.Accepts(k, static_cast<uint8_t>(data[at + k]))) return false;
  }
  return true;
}

std::optional<size_t> Expected(const std::string& data, const SearchPattern& p, bool backward) {
  if (data.size() < p.Length()) return std::nullopt;
  const size_t starts = data.size() - p.Length() + 1;
  for (size_t k = 0; k < starts; ++k) {
    const size_t at = backward ? starts - 1 - k : k;
    if (MatchesAt(data, at, p)) return at;
  }
  return std::nullopt;
}

// The whole span through calls of `budget` each, every call going on where the
// last was cut; the work of a call stays within its budget and one step more.
std::optional<size_t> Found(const Matcher& m, const std::string& data, bool backward, size_t budget) {
  if (data.size() < m.Length()) return std::nullopt;
  const size_t starts = data.size() - m.Length() + 1;
  const auto block = std::make_unique<uint8_t[]>(data.size());
  std::copy(data.begin(), data.end(), block.get());
  size_t from = 0, to = starts;  // the starts not looked at yet
  while (from < to) {
    const uint8_t* at = block.get() + from;
    const Matcher::Scan scan = backward ? m.Last(at, to - from, budget) : m.First(at, to - from, budget);
    if (budget < (size_t{1} << 40)) {
      EXPECT_LE(scan.Work, budget + 4096 + 64 * (m.Length() + 1));
    }
    if (scan.Found) return from + *scan.Found;
    if (scan.Reached == (backward ? to - from : 0)) {
      ADD_FAILURE() << "a call made no progress";
      return std::nullopt;
    }
    if (backward) {
      to = from + scan.Reached;
    } else {
      from += scan.Reached;
    }
  }
  return std::nullopt;
}

struct Case {
  const char* name;
  std::string data;
  std::string text;
  std::vector<bool> any;
};

std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Where a vector loop would go wrong: the first and the last start, a span too
// short for one vector, texts of one byte and of one repeated byte, bytes of
// 0x80 and above (signed in a vector compare), masks on the text's ends.
TEST(Matcher, FindsWhatAPlainLookFinds) {
  const std::string run97(97, '\xE9');
  const Case cases[] = {
      {"OnTheFirstStart", "abc" + std::string(100, '.'), "abc", {}},
      {"OnTheLastStart", std::string(100, '.') + "abc", "abc", {}},
      {"OnlyStart", "abc", "abc", {}},
      {"SpanShorterThanAVector", "xxabx", "ab", {}},
      {"TextLongerThanTheSpan", "abc", "abcd", {}},
      {"OneByte", std::string(70, '.') + "q" + std::string(5, '.') + "q", "q", {}},
      {"OneRepeatedByte", std::string(40, 'a') + "b" + std::string(40, 'a'), "aaaa", {}},
      {"ZerosInZeros", Zeros(200), Zeros(7), {}},
      {"ZerosAndAOneInZeros", Zeros(150) + "\x01" + Zeros(60), Zeros(5) + "\x01", {}},
      {"HighBytes", std::string(64, '\x7F') + "\x80\xFF\x80" + std::string(64, '\xFF'), "\x80\xFF\x80", {}},
      {"HighRun", run97, std::string(33, '\xE9'), {}},
      {"FirstByteMasked", "..Xb..Yb..", "?b", {true, false}},
      {"LastByteMasked", std::string(50, 'a') + "bz" + std::string(50, 'a'), "b?", {false, true}},
      {"MaskedMiddle", std::string(40, '.') + "MZ\x90\x00PE" + std::string(40, '.'), "MZ??PE",
       {false, false, true, true, false, false}},
      {"MaskedOverHighBytes", std::string(40, '\xFF') + "\x80\x81\x82" + std::string(40, '\xFF'), "\x80?\x82",
       {false, true, false}},
      {"EveryByteMasked", "abc", "??", {true, true}},
      {"FiftyBytes", std::string(300, 'x') + std::string(49, 'y') + "z", std::string(49, 'y') + "z", {}},
  };
  for (const Matcher::Isa isa : Matcher::Runnable()) {
    for (const Case& c : cases) {
      const SearchPattern pattern(c.text, c.any);
      const Matcher m(pattern, isa);
      for (const bool backward : {false, true}) {
        SCOPED_TRACE(std::string(NameOf(isa)) + ", " + c.name + (backward ? ", backward" : ", forward"));
        EXPECT_EQ(Found(m, c.data, backward, ~size_t{0}), Expected(c.data, pattern, backward));
      }
    }
  }
}

// Random spans of few letters, where matches and near misses are many, with
// texts taken from the span or made up, masks anywhere, and budgets from
// nothing to plenty.
TEST(Matcher, RandomSpansAndTextsAsAPlainLookFinds) {
  std::mt19937 rng(20261104);
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  const std::string alphabets[] = {std::string("\0\x01", 2), "ab", std::string("a\x80\xFF", 3), "abcdefgh"};
  int found = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const std::string& alphabet = alphabets[pick(0, 3)];
    auto letter = [&] { return alphabet[static_cast<size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))]; };
    std::string data(static_cast<size_t>(pick(0, 3) == 0 ? pick(0, 40) : pick(40, 400)), '\0');
    for (char& ch : data) ch = letter();
    const auto length = static_cast<size_t>(pick(1, 3) == 1 ? pick(1, 3) : pick(1, 50));
    std::string text;
    if (pick(0, 1) == 0 && data.size() >= length) {
      text = data.substr(static_cast<size_t>(pick(0, static_cast<int>(data.size() - length))), length);
    } else {
      for (size_t k = 0; k < length; ++k) text += letter();
    }
    if (pick(0, 5) == 0) text.assign(length, letter());
    std::vector<bool> any(length, false);
    if (pick(0, 1) == 0) {
      for (size_t k = 0; k < length; ++k) any[k] = pick(0, 3) == 0;
    }
    const SearchPattern pattern(text, any);
    const bool backward = pick(0, 1) == 1;
    const size_t budgets[] = {0, 1, 40, 1000, ~size_t{0}};
    const size_t budget = budgets[pick(0, 4)];
    const std::optional<size_t> expected = Expected(data, pattern, backward);
    if (expected) ++found;
    for (const Matcher::Isa isa : Matcher::Runnable()) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << NameOf(isa) << ", span " << data.size()
                                        << ", text " << length << (backward ? ", backward" : ", forward")
                                        << ", budget " << budget);
      ASSERT_EQ(Found(Matcher(pattern, isa), data, backward, budget), expected);
    }
  }
  EXPECT_GT(found, 1000);
  EXPECT_LT(found, 3500);
}

}  // namespace
}  // namespace quor
