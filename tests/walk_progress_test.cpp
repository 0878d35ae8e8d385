// SPDX-License-Identifier: MIT
// What a long walk shows while it runs: the position field, and on row 25, once
// it has run for a second, how much of its way it has gone and the time left.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/editor.h"
#include "editor/quorlin.h"
#include "editor/startup.h"
#include "filewalk/walk_progress.h"
#include "filewalk/walk_tuning.h"
#include "screen/work_share_text.h"
#include "search_support.h"
#include "support/fault_injection.h"
#include "support/script_terminal.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using search_test::Dots;

std::string RowText(const Console& con, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += static_cast<char>(con.CellAt(column, row).Code);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

constexpr int64_t kMiB = int64_t{1} << 20;

// The share in a row such as "1.00 MiB of 4.00 MiB (25%), ...".
int Percent(const std::string& row) {
  const size_t open = row.find('(');
  return open == std::string::npos ? -1 : std::stoi(row.substr(open + 1));
}

TEST(WalkProgress, TheShareDoneAndTheTimeLeft) {
  const struct {
    WalkProgress progress;
    const char* text;
  } cases[] = {
      {{0, 0, 8LL << 30, 1.5}, "0 B of 8.00 GiB (0%), time left not known yet. ESC stops."},
      {{0, 2LL << 30, 8LL << 30, 2.0}, "2.00 GiB of 8.00 GiB (25%), about 6 s left. ESC stops."},
      {{0, 3 * kMiB, 4 * kMiB, 1.2}, "3.00 MiB of 4.00 MiB (75%), under a second left. ESC stops."},
      {{0, 999 * kMiB, 1000 * kMiB, 30.0}, "999 MiB of 1000 MiB (99%), under a second left. ESC stops."},
      {{0, 10 * kMiB, 1000 * kMiB, 3.0}, "10.0 MiB of 1000 MiB (1%), about 5 min left. ESC stops."},
      {{0, 60 * kMiB, 100 * kMiB, 90.0}, "60.0 MiB of 100 MiB (60%), about 60 s left. ESC stops."},
      // Next to nothing done of a sparse file's whole way: far too long to count, still a number.
      {{0, 1, INT64_MAX, 30.0}, "1 B of 7.99 EiB (0%), about 16666666667 min left. ESC stops."},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkShareText(ShareOf(c.progress)), c.text);
}

// The row is left alone for the first second; after it, the share is drawn
// there in the value row's attribute, and the console's cursor and attribute
// end as the position field leaves them.
TEST(WalkProgress, RowTwentyFiveShowsTheShareAfterASecond) {
  test::ScriptTerminal term;
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
  con.ConsoleGoTo(1, 25);
  con.ConsoleWrite("the value row");
  EXPECT_FALSE(ShowProgressAndTakeEsc(ed, WalkProgress{5000, 4000, 8000, 0.9}));
  EXPECT_EQ(RowText(con, 25), "the value row");
  const int column = con.ConsoleColumn(), row = con.ConsoleRow();
  const uint8_t attr = con.TextAttr;
  EXPECT_FALSE(ShowProgressAndTakeEsc(ed, WalkProgress{5000, 4000, 8000, 1.1}));
  EXPECT_EQ(RowText(con, 25), WorkShareText(ShareOf(WalkProgress{5000, 4000, 8000, 1.1})));
  EXPECT_EQ(con.CellAt(1, 25).Attr, 7);
  EXPECT_EQ(con.ConsoleColumn(), column);
  EXPECT_EQ(con.ConsoleRow(), row);
  EXPECT_EQ(con.TextAttr, attr);
}

// Notes row 25 at each look for typed keys, and types ESC at the first look
// after the share has been shown on it.
class ShareWatcher : public test::ScriptTerminal {
 public:
  using ScriptTerminal::ScriptTerminal;
  std::optional<PcKey> PollKey() override {
    const std::string row = RowText(*con, 25);
    if (shares.size() < 2 && row.find("ESC stops.") != std::string::npos) {
      shares.push_back(row);
      if (shares.size() == 2) return PcKey{27, 0};
    }
    return ScriptTerminal::PollKey();
  }
  const Console* con = nullptr;
  std::vector<std::string> shares;
};

// A search through a slow file (every read waits) runs for more than a second:
// row 25 then shows its share done, which only grows, ESC stops it at once, and
// afterwards row 25 is the value row again.
TEST(WalkProgress, ASlowSearchShowsItsShareAndEscStopsIt) {
  test::TempDir dir;
  const int64_t size = 4 * kMiB;
  const std::string path = dir.Write("slow.bin", Dots(static_cast<size_t>(size), {{size - 10, "needle"}}));
  const TunedWalks tuned({64 << 10, 1});
  const test::FaultPlan slow({test::Fault::Delaying(test::Call::kPread, 25).Always().At(path)});
  ShareWatcher term("F7 n e e d l e Enter");
  Console con{term};
  term.con = &con;
  Quorlin q{con};
  const Editor& ed = q.Ed;
  try {
    RunQuorlin(q, path);
    ADD_FAILURE() << "the program ended";
  } catch (const test::ScriptEnded&) {
  }
  ASSERT_EQ(term.shares.size(), 2u) << "the share was not shown, or ESC not taken";
  for (const std::string& share : term.shares) {
    // The way: the starts from byte 1 to the last that the text fits after, a
    // little less than 4 MiB (shown rounded down).
    EXPECT_NE(share.find(" of 3.99 MiB ("), std::string::npos) << share;
    EXPECT_NE(share.find(" left. ESC stops."), std::string::npos) << share;
  }
  EXPECT_GE(Percent(term.shares[1]), Percent(term.shares[0]));
  const int64_t offset = ed.State.CurrentPage * 128 + ed.State.CursorOffset;
  EXPECT_LT(offset, size - 10) << "ESC did not stop the search";
  EXPECT_EQ(RowText(con, 25).find("ESC stops."), std::string::npos) << RowText(con, 25);
}

}  // namespace
}  // namespace quor
