// SPDX-License-Identifier: MIT
// What the editor sends to the terminal for its commonest keys, through the
// real presenter and curses on an xterm-256color. The counts are fixed for a
// terminfo entry and a screen, so bounds with some headroom keep a later
// change from quietly doubling them.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/curses_view.h"
#include "core/editor.h"
#include "curses_pipe_screen.h"
#include "editor/quorlin.h"
#include "editor/startup.h"
#include "support/key_script.h"
#include "support/script_terminal.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CursesPipeScreen;

// Hands out the script's keys, and notes how much had reached the terminal
// each time the program waited for one.
class CountingTerminal : public Terminal {
 public:
  CountingTerminal(const char* terminalType, std::string_view keys)
      : screen_(terminalType, CursesPipeScreen::Output::kKept) {
    resizeterm(kScreenHeight, kScreenWidth);
    view_.emplace(stdscr, screen_.InputFd(), true, StartColours());
    for (const PcKey key : test::ParseKeyScript(keys)) keys_.push_back(key);
  }

  void Present(const ScreenCells& cells, RowMarks changedRows, int column, int row) override {
    view_->Present(cells, changedRows, column, row);
  }
  std::optional<PcKey> WaitKey() override {
    sentAtWait_.push_back(screen_.SentBytes());
    if (keys_.empty()) throw test::ScriptEnded{};
    const PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::optional<PcKey> PollKey() override { return std::nullopt; }
  void Beep() override {}

  // Bytes sent before the first key was asked for.
  size_t FirstScreen() const { return sentAtWait_.at(0); }
  // Bytes sent between taking key number `key` (from 0) and asking for the next.
  size_t SentFor(size_t key) const { return sentAtWait_.at(key + 1) - sentAtWait_.at(key); }

 private:
  CursesPipeScreen screen_;
  std::optional<CursesView> view_;
  std::deque<PcKey> keys_;
  std::vector<size_t> sentAtWait_;
};

// Random bytes from a fixed seed: every cell of a new page differs from the last.
std::string RandomBytes(size_t size) {
  std::mt19937 generator(12);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

constexpr int kRights = 12, kPageDowns = 6, kValues = 6;

// What each key of a fixed script sent: Right, PgDn, then typed values (two
// digits each), with the value row in the given view.
std::vector<size_t> SentPerKey(InspectorView view) {
  test::TempDir dir;
  const std::string file = dir.Write("random.bin", RandomBytes(16 * 1024));
  std::string keys;
  for (int k = 0; k < kRights; ++k) keys += "Right ";
  for (int k = 0; k < kPageDowns; ++k) keys += "PgDn ";
  for (int k = 0; k < kValues; ++k) keys += "4 1 ";
  CountingTerminal term("xterm-256color", keys);
  Console con(term);
  Quorlin q{con};
  q.Values.View = view;
  EXPECT_THROW(RunQuorlin(q, file), test::ScriptEnded);
  EXPECT_GT(term.FirstScreen(), 2000u) << "the whole screen is sent first";
  std::vector<size_t> sent;
  for (size_t key = 0; key < kRights + kPageDowns + 2 * kValues; ++key) sent.push_back(term.SentFor(key));
  return sent;
}

TEST(TerminalOutput, CommonKeysStayWithinTheirBytes) {
  // Without the value row: measured at 127 to 143 for Right, 1,674 to 1,891
  // for PgDn and 180 to 206 for a typed value; the bounds leave about a fifth
  // on top. The value row, on random bytes, changes most of its digits with
  // every key: measured at 52 to 69 more for Right, and about twice that for
  // a typed value, whose first digit shows there at once.
  struct Bounds {
    InspectorView view;
    size_t right, pageDown, typedValue;
  };
  const Bounds runs[] = {{InspectorView::kOff, 175, 2300, 255}, {InspectorView::kSmallIntegers, 255, 2400, 400}};
  for (const Bounds& b : runs) {
    SCOPED_TRACE(b.view == InspectorView::kOff ? "value row off" : "value row on");
    const std::vector<size_t> sent = SentPerKey(b.view);
    size_t key = 0;
    for (int k = 0; k < kRights; ++k, ++key) EXPECT_LE(sent[key], b.right) << "Right number " << k + 1;
    for (int k = 0; k < kPageDowns; ++k, ++key) EXPECT_LE(sent[key], b.pageDown) << "PgDn number " << k + 1;
    for (int k = 0; k < kValues; ++k, key += 2) {
      EXPECT_GT(sent[key], 0u) << "the first digit shows at once";
      EXPECT_LE(sent[key] + sent[key + 1], b.typedValue) << "value number " << k + 1;
    }
  }
}

// The value row is drawn by change like the rest: a Right costs at most a few
// dozen bytes more with it than without it.
TEST(TerminalOutput, TheValueRowAddsAFewDozenBytesToARight) {
  constexpr size_t kMostAdded = 80;
  const std::vector<size_t> plain = SentPerKey(InspectorView::kOff);
  for (const InspectorView view : {InspectorView::kSmallIntegers, InspectorView::kWideIntegers, InspectorView::kHex,
                                   InspectorView::kFloats}) {
    const std::vector<size_t> shown = SentPerKey(view);
    for (int k = 0; k < kRights; ++k) {
      EXPECT_GT(shown[k], plain[k]) << "the row changes with the cursor; view " << static_cast<int>(view);
      EXPECT_LE(shown[k], plain[k] + kMostAdded) << "Right number " << k + 1 << ", view " << static_cast<int>(view);
    }
  }
}

}  // namespace
}  // namespace quor
