// SPDX-License-Identifier: MIT
#include "screen/work_share_text.h"

#include <algorithm>
#include <cstdint>

#include "core/text.h"

namespace quor {
namespace {

constexpr double kMostSecondsShown = 1e12;

std::string TimeLeft(double seconds) {
  if (seconds < 0) return "time left not known yet";
  if (seconds < 1) return "under a second left";
  // Rounded to the nearest; libm, which rounding functions would need, is not loaded.
  // A walk that has done next to nothing of an exabyte's way would otherwise
  // leave more seconds than an integer holds.
  const auto whole = static_cast<int64_t>(std::min(seconds, kMostSecondsShown) + 0.5);
  if (whole < 100) return "about " + std::to_string(whole) + " s left";
  return "about " + std::to_string((whole + 30) / 60) + " min left";
}

}  // namespace

std::string WorkShareText(const WorkShare& share) {
  const int64_t total = std::max<int64_t>(share.Total, 1);
  const int64_t done = std::clamp<int64_t>(share.Done, 0, total);
  const auto percent = static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
  return InBinaryUnits(done) + " of " + InBinaryUnits(total) + " (" + std::to_string(percent) + "%), " +
         TimeLeft(share.SecondsLeft) + ". ESC stops.";
}

}  // namespace quor
