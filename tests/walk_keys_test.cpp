// SPDX-License-Identifier: MIT
// Keys typed while a long walk through the file runs (a search, the walk to the
// next difference) would act where it ends, on a screen the user has not seen:
// ESC stops the walk at once, every other key is dropped when it ends, and row
// 23 counts them until the next key. The reads are slowed, as on a slow disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Call;
using test::Fault;
using test::FaultPlan;
using test::Session;
using test::TempDir;

constexpr int64_t kSize = 3 << 20;
constexpr int64_t kMarkerAt = kSize - 1000;

std::string RowText(const Session& run, const std::string& text) {
  return run.Row(23, 3, 2 + static_cast<int>(text.size()));
}

class KeysDuringAWalk : public ::testing::Test {
 protected:
  TempDir dir;
  std::string file = [] {
    std::string bytes(static_cast<size_t>(kSize), '.');
    bytes.replace(static_cast<size_t>(kMarkerAt), 6, "marker");
    return bytes;
  }();
  std::string path = dir.Write("big.bin", file);

  // Runs keys with `during` typed ahead just before key number `atKey` is handed
  // out, so that the walk that key starts finds them waiting; then each of the
  // rows 23 the following keys show.
  struct Ran {
    int64_t Offset;
    std::string Page;  // the page in memory, as it is in memory
    std::vector<std::string> Rows23;
  };
  Ran Run(const std::string& keys, int atKey, const char* during, const std::vector<std::string>& rows23) {
    const FaultPlan slow({Fault::Delaying(Call::kPread, 1).Always().At(path)});
    Ran ran{};
    for (size_t more = 0; more < rows23.size(); ++more) {
      std::string script = keys;
      for (size_t k = 0; k < more; ++k) script += " Right";
      Session run(script);
      run.Term.Before(atKey, [&] { run.Term.TypeAhead(during); });
      const auto out = run.Run(path);
      EXPECT_TRUE(out.ScriptRanOut) << out.Report;
      EXPECT_EQ(run.Term.KeysLeft(), 0u);
      ran.Rows23.push_back(RowText(run, rows23[more]));
      if (more == 0) {
        const auto& s = run.Ed.State;
        ran.Offset = s.CurrentPage * 128 + s.CursorOffset;
        ran.Page.assign(s.PageBuffer.begin(), s.PageBuffer.end());
        EXPECT_EQ(s.PageBuffer, s.DiskPage) << "nothing typed during the walk reached the page";
      }
    }
    return ran;
  }
};

TEST_F(KeysDuringAWalk, TypedDuringASearchAreDroppedAndCounted) {
  const std::vector<std::string> rows = {"2 keys typed during the search were not used", "F1-Help"};
  const Ran ran = Run("F7 m a r k e r Enter", 8, "a b", rows);
  EXPECT_EQ(ran.Offset, kMarkerAt);
  EXPECT_EQ(ran.Rows23, rows);
}

TEST_F(KeysDuringAWalk, EscStopsTheSearchAndTheOthersAreCounted) {
  const std::vector<std::string> rows = {"2 keys typed during the search were not used", "F1-Help"};
  const Ran ran = Run("F7 m a r k e r Enter", 8, "a Esc b", rows);
  EXPECT_LT(ran.Offset, kMarkerAt) << "stopped on the way";
  EXPECT_EQ(ran.Rows23, rows);
}

// Row 23 says one thing at a time, each until the next key: nothing said is
// lost when a search both finds nothing and drops keys.
TEST_F(KeysDuringAWalk, NotFoundAndTheCountTakeTurnsOnRow23) {
  const std::vector<std::string> rows = {"Not found: zzz", "1 key typed during the search was not used", "F1-Help"};
  const Ran ran = Run("F7 z z z Enter", 5, "Ctrl-End", rows);
  EXPECT_EQ(ran.Offset, kSize - 1);
  EXPECT_EQ(ran.Rows23, rows);
}

TEST_F(KeysDuringAWalk, TypedDuringTheWalkToADifferenceAreDroppedAndCounted) {
  std::string other = file;
  other[static_cast<size_t>(kMarkerAt)] = 'M';
  const std::string otherPath = dir.Write("other.bin", other);
  const FaultPlan slow({Fault::Delaying(Call::kPread, 1).Always().At(path)});
  const std::string text = "2 keys typed during the search were not used";
  Session run("Ctrl-N");
  ASSERT_EQ(run.CompareWith(otherPath, path), "");
  run.Term.Before(1, [&] { run.Term.TypeAhead("4 1"); });
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.CurrentPage * 128 + s.CursorOffset, kMarkerAt);
  EXPECT_EQ(s.PageBuffer, s.DiskPage);
  EXPECT_EQ(RowText(run, text), text);
}

}  // namespace
}  // namespace quor
