// SPDX-License-Identifier: MIT
// Ctrl-K S: every sum of the block in one walk over it, then the window.
#include "core/stop.h"
#include "core/text.h"
#include "filewalk/range_sums.h"
#include "pagefile/range_write.h"
#include "screen/frame.h"
#include "features/blocks/blocks.h"
#include "features/blocks/sums_window.h"

namespace quor {

void Blocks::Sums(Editor& ed) {
  const std::optional<ByteRange> block = Shown(ed);
  if (!block) return;
  const RangeSums sums = SumRange(ed, *block, SumSet::All());
  ed.State.Redraw = true;
  switch (sums.Walk.What) {
    case RangeWalk::Kind::kDone: break;
    case RangeWalk::Kind::kStopped:
      return ed.Ui.Notice("The sums were stopped at " + HexNumber(sums.Walk.At, 8) + ": none is shown");
    case RangeWalk::Kind::kShrunk:
    case RangeWalk::Kind::kRefused:
      return ed.Ui.Notice("The file has shrunk on disk: it ends at " + HexNumber(sums.Walk.At, 8));
    case RangeWalk::Kind::kFailed: RuntimeErrorStop(sums.Walk.Error, RangePlace("read", sums.Walk.At));
  }
  ShowSums(ed.Con, SumsLines(*block, sums));
  // The window covered the frame's rules and the rows' labels too.
  DrawScreen(ed);
}

}  // namespace quor
