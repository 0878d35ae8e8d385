// SPDX-License-Identifier: MIT
#include "filewalk/walk_progress.h"

#include <algorithm>
#include <atomic>

#include "screen/frame.h"
#include "screen/writers.h"

namespace quor {
namespace {

constexpr uint8_t kEscape = 27;

std::atomic<int64_t> g_work{0};

std::string TimeLeft(double seconds) {
  if (seconds < 1) return "under a second left";
  // Rounded to the nearest; libm, which rounding functions would need, is not loaded.
  const auto whole = static_cast<int64_t>(seconds + 0.5);
  if (whole < 100) return "about " + std::to_string(whole) + " s left";
  return "about " + std::to_string((whole + 30) / 60) + " min left";
}

// The one place that draws on row 25 during a walk; the row's own owner draws it
// again before the next key is read.
void ShowOnBottomRow(Console& con, const std::string& text) {
  const int column = con.ConsoleColumn(), row = con.ConsoleRow();
  const uint8_t attr = con.TextAttr;
  con.TextAttr = 7;
  con.ConsoleClearRow(kScreenHeight);
  con.ConsoleGoTo(1, kScreenHeight);
  con.ConsoleWrite(text.substr(0, kScreenWidth - 1));  // column 80 would scroll the screen
  con.TextAttr = attr;
  con.ConsoleGoTo(column, row);
}

}  // namespace

std::string WalkShareText(const WalkProgress& p) {
  const int64_t total = std::max<int64_t>(p.Total, 1);
  const int64_t done = std::clamp<int64_t>(p.Done, 0, total);
  const auto percent = static_cast<int>(done * 100.0 / static_cast<double>(total));
  std::string text = InBinaryUnits(done) + " of " + InBinaryUnits(total) + " (" + std::to_string(percent) + "%), ";
  if (done > 0) {
    text += TimeLeft(p.Seconds * static_cast<double>(total - done) / static_cast<double>(done));
  } else {
    text += "time left not known yet";
  }
  return text + ". ESC stops.";
}

bool ShowProgressAndTakeEsc(Editor& ed, const WalkProgress& progress) {
  ShowOffset(ed, progress.Reached);
  if (progress.Seconds >= kShareAfterSeconds) ShowOnBottomRow(ed.Con, WalkShareText(progress));
  ed.Con.PresentSometimes();
  return ed.Con.TakeTypedKey(kEscape);
}

void CountWork(int64_t bytes) { g_work.fetch_add(bytes, std::memory_order_relaxed); }

int64_t WorkDone() { return g_work.load(std::memory_order_relaxed); }

}  // namespace quor
