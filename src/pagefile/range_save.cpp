// SPDX-License-Identifier: MIT
#include "pagefile/range_save.h"

#include <cstring>

#include "core/cp437.h"
#include "core/feature.h"
#include "core/stop.h"
#include "core/system_error.h"
#include "core/text.h"
#include "pagefile/page_access.h"
#include "pagefile/range_write.h"
#include "pagefile/save_offer.h"

namespace quor {
namespace {

using Outcome = WriteResult::Outcome;

// The features as the range writer's keeper: the journal keeps each run, and
// makes them durable before their writes.
class FeatureKeeper : public FrameKeeper {
 public:
  FeatureKeeper(Editor& ed, const FileWrite& write) : ed_(ed), write_(write) {}
  Refusal Keep(const WriteFrame& frame) override { return AskKeepFrame(ed_, write_, frame); }
  Refusal Durable() override {
    // Set on the first request to make runs durable, which the range writer makes only for a piece
    // with bytes that differ. The closing message of SaveRange names --revert only if this was
    // reached.
    kept_ = true;
    return AskFramesDurable(ed_, write_);
  }
  bool Kept() const { return kept_; }

 private:
  Editor& ed_;
  const FileWrite& write_;
  bool kept_ = false;
};

RangeSaveOutcome Refuse(Editor& ed, std::string why) {
  ed.Ui.Notice(std::move(why));
  return RangeSaveOutcome::kRefused;
}

// The file as it is now still takes the range; otherwise why not. The look
// itself failing stops the program, as for a page.
Refusal LookAtFile(Editor& ed, ByteRange range, int64_t& length) {
  if (const int error = ed.File.Length(length); error != 0) RuntimeErrorStop(error, "length of the file");
  // The sum is one past the range's last byte, so a range may end exactly at the end of the file:
  // offset 4096 with length 4096 passes at a length of 8192 and is refused at 8191.
  if (length < range.Offset + range.Length) return "The file has shrunk on disk, so nothing was written.";
  bool same = false;
  if (const int error = ed.File.IsAt(ed.State.FileName, same); error != 0) {
    RuntimeErrorStop(error, "status of the file");
  }
  if (!same) return "The file is no longer at its path, so nothing was written.";
  return std::nullopt;
}

std::string WhatWentWrong(const WriteResult& result) {
  switch (result.What) {
    case Outcome::kShrunk: return "The file has shrunk on disk";
    case Outcome::kGone: return "The file is no longer at its path";
    case Outcome::kChanged: return "The bytes were changed on disk meanwhile";
    // The range writer gives a reason only when the keeper refused; a stop by ESC between pieces
    // leaves it empty.
    case Outcome::kStopped: return result.Why.empty() ? "Stopped" : "No undo can be kept (" + result.Why + ")";
    case Outcome::kFailed:
      return "Could not write: " + ToScreenText(SystemErrorText(result.Error)) + " (" + result.Place + ")";
    case Outcome::kWritten: break;
  }
  return {};
}

}  // namespace

std::string RangeText(ByteRange range) { return HexNumber(range.Offset, 8) + "-" + HexNumber(range.Last(), 8); }

RangeSaveOutcome SaveRange(Editor& ed, const RangeSave& save) {
  auto& s = ed.State;
  s.Redraw = true;
  // An answer of N gives kGoOn too, so only ESC or a refused save ends the range save here.
  const SaveOutcome page = OfferSave(ed);
  if (page == SaveOutcome::kCancelled) return RangeSaveOutcome::kCancelled;
  if (page == SaveOutcome::kRefused) return RangeSaveOutcome::kRefused;
  // Saved or dropped: the page in memory is the file's from here on.
  ReloadPage(ed);
  if (ed.Ask(save.Question) != Answer::kYes) return RangeSaveOutcome::kCancelled;

  // Declared outside the loop because the keeper holds a reference to it and TellAfterWrite needs
  // the description that was agreed on.
  FileWrite write;
  // A verdict that neither refuses nor writes starts another pass, which looks at the file anew
  // before the features are asked again.
  for (int pass = 0;; ++pass) {
    int64_t length = 0;
    if (Refusal why = LookAtFile(ed, save.Range, length)) return Refuse(ed, *why);
    if (pass == 0) {
      if (Refusal why = DeviceWriteAllowed(ed)) return Refuse(ed, *why);
    }
    // The two empty fields are where a page save passes its old and new bytes; here the keeper
    // hands those over run by run.
    write = FileWrite{save.Range.Offset, save.Range.Length, length, {}, {}, pass, save.Source, save.Label,
                      save.UndoBytes};
    const WriteVerdict verdict = AskBeforeWrite(ed, write);
    if (verdict.What == WriteVerdict::Kind::kRefused) return Refuse(ed, verdict.Why);
    if (verdict.What == WriteVerdict::Kind::kWrite) break;
  }
  FeatureKeeper keeper(ed, write);
  // Without a keeper, WriteRange reads and writes each piece in a single pass.
  FrameKeeper* const keeping = AnyKeepsFrames(ed, write) ? &keeper : nullptr;
  const bool backward = save.Source->Backward();
  const auto between = [&](int64_t done) {
    // The count of settled bytes becomes a file offset. With offset 0, length 50331648 and
    // 16777216 done, a forward write has reached 16777216, a backward one 33554432.
    return ed.Ui.ReachedAndEscTyped(backward ? save.Range.Offset + save.Range.Length - done : save.Range.Offset + done);
  };
  const WriteResult result = WriteRange(ed.File, s.FileName, save.Range, *save.Source, keeping, between);
  // Typed while it ran, they would act on a page they were not typed for.
  ed.Ui.WorkEnded();
  TellAfterWrite(ed, write, result);
  ReloadPage(ed);
  if (result.What == Outcome::kWritten) return RangeSaveOutcome::kWritten;
  // Zero settled bytes is not proof enough: a first write that failed midway may have left new
  // bytes behind.
  if (result.Done == 0 && result.OldBytesBack) return Refuse(ed, WhatWentWrong(result) + ", so nothing was written.");
  ed.Ui.Notice(WhatWentWrong(result) + ": " + std::to_string(result.Done) + " of " +
               std::to_string(save.Range.Length) + " bytes are written" +
               (keeper.Kept() ? "; --revert undoes them." : "."));
  return RangeSaveOutcome::kPartly;
}

}  // namespace quor
