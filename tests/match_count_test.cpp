// SPDX-License-Identifier: MIT
// The count of matches that a replace-all and Ctrl-Q L make, against the rule
// itself (left to right, none overlapping another, as Python's bytes.replace
// takes them), with the walk's pieces cut anywhere; and replace-all through
// the real program on random files with matches planted in them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "filewalk/walk_tuning.h"
#include "features/replace/match_count.h"
#include "pagefile/page_access.h"
#include "journal_support.h"
#include "search_support.h"
#include "support/key_script.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::ReadAll;
using test::Session;
using test::Spelled;
using test::TempDir;

bool MatchesAt(const std::string& bytes, const SearchPattern& p, size_t at) {
  if (at + p.Length() > bytes.size()) return false;
  for (size_t k = 0; k < p.Length(); ++k) {
    if (!p.Accepts(k, static_cast<uint8_t>(bytes[at + k]))) return false;
  }
  return true;
}

// The rule, one start at a time.
std::vector<int64_t> Greedy(const std::string& bytes, const SearchPattern& p, size_t from) {
  std::vector<int64_t> found;
  for (size_t at = from; at + p.Length() <= bytes.size();) {
    if (MatchesAt(bytes, p, at)) {
      found.push_back(static_cast<int64_t>(at));
      at += p.Length();
    } else {
      ++at;
    }
  }
  return found;
}

// bytes.replace(from, with), for a `with` of the same length.
std::string Replaced(std::string bytes, const std::string& from, const std::string& with) {
  for (const int64_t at : Greedy(bytes, SearchPattern(from, {}), 0)) bytes.replace(static_cast<size_t>(at), with.size(), with);
  return bytes;
}

std::string RandomFile(std::mt19937& rng, size_t size, const std::string& alphabet, const std::string& planted) {
  std::string bytes(size, ' ');
  for (char& ch : bytes) ch = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
  for (int k = 0; k < 20 && size > planted.size(); ++k) {
    bytes.replace(std::uniform_int_distribution<size_t>(0, size - planted.size())(rng), planted.size(), planted);
  }
  return bytes;
}

TEST(MatchCount, AgreesWithTheRuleWhereverThePiecesAreCut) {
  std::mt19937 rng(28);
  TempDir dir;
  const std::vector<SearchPattern> patterns = {
      SearchPattern("AA", {}), SearchPattern("ABA", {}), SearchPattern("AAAA", {}),
      SearchPattern("A?A", {false, true, false}), SearchPattern("B", {})};
  for (int trial = 0; trial < 120; ++trial) {
    const SearchPattern& pattern = patterns[static_cast<size_t>(trial) % patterns.size()];
    const size_t size = std::uniform_int_distribution<size_t>(1, 3000)(rng);
    const std::string bytes = RandomFile(rng, size, trial % 2 == 0 ? "AB" : "ABx", "AAAAA");
    const std::string path = dir.Write("f" + std::to_string(trial) + ".bin", bytes);
    search_test::DirectEditor direct(path);
    const size_t from = std::uniform_int_distribution<size_t>(0, size - 1)(rng);
    const size_t pieces[] = {1, 2, 3, 7, 64, 1000};
    const size_t piece = pieces[static_cast<size_t>(trial) % 6];
    const int workers = 1 + trial % 3;
    const std::vector<int64_t> expected = Greedy(bytes, pattern, from);
    const TunedWalks tuned({piece, workers});
    const MatchCount count = CountMatches(direct.ed, pattern, static_cast<int64_t>(from), expected.size() + 1);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", pieces of " + std::to_string(piece));
    EXPECT_FALSE(count.Stopped);
    EXPECT_EQ(count.Count, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(count.Listed, expected);
    // Every match lies whole in a stretch, and the stretches follow one another.
    size_t stretch = 0;
    for (const int64_t at : expected) {
      while (stretch < count.Stretches.size() && count.Stretches[stretch].Offset + count.Stretches[stretch].Length <= at) ++stretch;
      ASSERT_LT(stretch, count.Stretches.size()) << at;
      EXPECT_LE(count.Stretches[stretch].Offset, at);
      EXPECT_LE(at + static_cast<int64_t>(pattern.Length()), count.Stretches[stretch].Offset + count.Stretches[stretch].Length);
    }
    for (size_t k = 1; k < count.Stretches.size(); ++k) {
      EXPECT_LE(count.Stretches[k - 1].Offset + count.Stretches[k - 1].Length, count.Stretches[k].Offset);
    }
  }
}

TEST(MatchCount, SeesThePageInMemoryAndListsNoMoreThanAsked) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", std::string(400, 'x'));
  search_test::DirectEditor direct(path);
  for (const int at : {0, 50, 127}) direct.ed.State.PageBuffer[static_cast<size_t>(at)] = 'Q';
  const MatchCount count = CountMatches(direct.ed, SearchPattern("Q", {}), 0, 2);
  EXPECT_EQ(count.Count, 3);
  EXPECT_EQ(count.Listed, (std::vector<int64_t>{0, 50}));
}

// Over a sparse file the holes are skipped, unless the text's fixed bytes are
// all zeros: then the matches in them count as those in the data do.
TEST(MatchCount, OverHolesAsOverData) {
  TempDir dir;
  const std::string path = dir.Path() + "/sparse.bin";
  const size_t size = size_t{3} << 20;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
  }
  test::WriteAt(path, 1 << 20, "QR\0\0QR");
  const std::string bytes = ReadAll(path);
  search_test::DirectEditor direct(path);
  for (const SearchPattern& pattern : {SearchPattern("QR", {}), SearchPattern(std::string("\0\0\0", 3), {}),
                                       SearchPattern(std::string("\0?\0", 3), {false, true, false})}) {
    const std::vector<int64_t> expected = Greedy(bytes, pattern, 0);
    const MatchCount count = CountMatches(direct.ed, pattern, 0, 4);
    EXPECT_EQ(count.Count, static_cast<int64_t>(expected.size())) << pattern.Length();
    EXPECT_EQ(count.Listed, std::vector<int64_t>(expected.begin(), expected.begin() + std::min<size_t>(4, expected.size())));
  }
}

// ESC stops the count, which keeps the matches that begin before where it stopped.
TEST(MatchCount, EscKeepsWhatWasCounted) {
  TempDir dir;
  std::string bytes(size_t{4} << 20, '.');
  for (size_t at = 0; at + 2 < bytes.size(); at += 1000) bytes.replace(at, 2, "QR");
  const std::string path = dir.Write("f.bin", bytes);
  search_test::WorkTerminal term("", "Esc");
  Console con(term);
  Quorlin q(con);
  q.Ed.State.FileName = path;
  OpenEditFile(q.Ed, path);
  GoToPage(q.Ed, 0);
  const SearchPattern pattern("QR", {});
  const MatchCount count = CountMatches(q.Ed, pattern, 0, 10);
  ASSERT_TRUE(count.Stopped);
  ASSERT_GT(count.StoppedAt, 0);
  ASSERT_LT(count.StoppedAt, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(count.Count, (count.StoppedAt + 999) / 1000);
  EXPECT_EQ(count.Listed.size(), 10u);
}

// Replace-all through the real program, from the first match on, is the rule over the whole file.
TEST(ReplaceAll, IsBytesReplaceOnRandomFiles) {
  std::mt19937 rng(2028);
  TempDir dir;
  const std::pair<std::string, std::string> texts[] = {{"AA", "BB"}, {"ABA", "xyz"}, {"AAA", "AAB"}, {"BA", "AB"}};
  for (int trial = 0; trial < 24; ++trial) {
    const auto& [from, with] = texts[static_cast<size_t>(trial) % 4];
    const size_t size = std::uniform_int_distribution<size_t>(200, 6000)(rng);
    const std::string bytes = RandomFile(rng, size, trial % 2 == 0 ? "AB" : "ABxy", from + from);
    const std::string path = dir.Write("f" + std::to_string(trial) + ".bin", bytes);
    Session run("Ctrl-Q A " + Spelled(from) + " Enter " + Spelled(with) + " Enter A Y");
    ASSERT_TRUE(run.Run(path).ScriptRanOut);
    const size_t count = Greedy(bytes, SearchPattern(from, {}), 0).size();
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_EQ(ReadAll(path), Replaced(bytes, from, with));
    EXPECT_EQ(run.Row(23, 3, 2 + static_cast<int>(std::to_string(count).size()) + 9), std::to_string(count) + " replaced");
  }
}

// The write goes in chunks and pieces of its own: matches across their edges,
// and between them long stretches with none.
TEST(ReplaceAll, MatchesAcrossTheWritesChunksAndPieces) {
  TempDir dir;
  const size_t chunk = size_t{1} << 18, piece = size_t{1} << 24;
  std::string bytes(piece + 3 * chunk, '.');
  const std::vector<size_t> planted = {0, 5, chunk - 2, chunk + 3, 2 * chunk - 1, piece - 3, piece + 2, bytes.size() - 4};
  for (const size_t at : planted) bytes.replace(at, 4, "WXYZ");
  const std::string path = dir.Write("f.bin", bytes);
  Session run("Ctrl-Q A W X Y Z Enter w x y z Enter A Y");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 12), "8 replaced");
  EXPECT_TRUE(ReadAll(path) == Replaced(bytes, "WXYZ", "wxyz"));
}

class ReplaceAllJournalled : public test::JournalledFile {};

TEST_F(ReplaceAllJournalled, IsOneEntryThatRevertUndoesWhole) {
  // 10 11 lies at 16 and at 272 in the counting bytes.
  Session run("Ctrl-Q H 1 0 Space 1 1 Enter A A Space B B Enter A Y");
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  std::string replaced = original;
  replaced.replace(16, 2, "\xAA\xBB");
  replaced.replace(272, 2, "\xAA\xBB");
  ASSERT_EQ(ReadAll(path), replaced);
  const test::Printed history = test::Ran(PrintHistory, path);
  EXPECT_NE(history.Out.find("replace 10 11 with AA BB"), std::string::npos) << history.Out;
  ASSERT_EQ(test::Reverted(path).ExitCode, 0);
  EXPECT_EQ(ReadAll(path), original);
}

}  // namespace
}  // namespace quor
