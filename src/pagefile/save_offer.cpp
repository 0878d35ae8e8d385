// SPDX-License-Identifier: MIT
#include "pagefile/save_offer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/cp437.h"
#include "core/feature.h"
#include "core/stop.h"
#include "core/system_error.h"
#include "pagefile/device_use.h"

namespace quor {
namespace {

constexpr std::string_view kShrunk = "The file has shrunk on disk, so nothing was written.";
constexpr std::string_view kGone = "The file is no longer at its path, so nothing was written.";
// The most of row 23 a question may take, its answer's column left free.
constexpr size_t kQuestionWidth = 76;
constexpr std::string_view kChanged = "The page was changed on disk, so nothing was written.";

SaveOutcome RefuseSave(Editor& ed, std::string_view why) {
  ed.Ui.Notice(std::string(why));
  // The edits stay, exactly as after ESC at the question.
  ed.State.InputAborted = true;
  return SaveOutcome::kRefused;
}

// Whether the file, as it is now, still takes the page: it covers the page, it
// is still at its path, and onDisk gets the page's bytes there. Otherwise the
// notice that says why not.
std::optional<std::string_view> LookAtFile(Editor& ed, Page& onDisk, int64_t& length) {
  const auto& s = ed.State;
  const PageLook look = LookBeforeWrite(ed.File, s.FileName, s.LoadedPage, s.PageLength, onDisk);
  if (look.Error != 0) RuntimeErrorStop(look.Error, look.Place);
  length = look.Length;
  if (look.What == PageLook::Found::kShrunk) return kShrunk;
  if (look.What == PageLook::Found::kGone) return kGone;
  return std::nullopt;
}

// A full file system is a condition the user can mend: the page, whose old
// bytes are back, and its edits stay. Anything else stops the program.
SaveOutcome Failed(Editor& ed, const WriteResult& write) {
  if (write.OldBytesBack && (write.Error == ENOSPC || write.Error == EDQUOT)) {
    return RefuseSave(ed, "Could not save page " + std::to_string(ed.State.LoadedPage) + ": " +
                              ToScreenText(SystemErrorText(write.Error)) + ". The changes are kept.");
  }
  RuntimeErrorStop(write.Error, write.Place);
}

// Only the page's bytes that belong to the file are written, so the file is never
// longer than it was, not even for a moment, and never needs cutting back. Another
// program may cut, move or rewrite the file at any time, also while a question is
// open or a feature (the journal) records the write: the file is looked at after
// every answer, and the look that decides the write comes after the features have
// heard of it, under the file's write turn, immediately before the write.
SaveOutcome SavePage(Editor& ed) {
  auto& s = ed.State;
  const auto count = static_cast<size_t>(s.PageLength);
  const auto same = [count](const Page& a, const Page& b) { return std::equal(a.begin(), a.begin() + count, b.begin()); };
  // The bytes on disk that the user has agreed to overwrite; others are asked about anew.
  std::optional<Page> agreed;
  for (int pass = 0;; ++pass) {
    Page onDisk{};
    int64_t length = 0;
    if (const auto refusal = LookAtFile(ed, onDisk, length)) return RefuseSave(ed, *refusal);
    if (pass == 0) {
      if (const Refusal why = DeviceWriteAllowed(ed)) return RefuseSave(ed, *why);
    }
    if (!same(onDisk, s.DiskPage) && !(agreed && same(onDisk, *agreed))) {
      if (ed.Ask("\aThe page was changed on disk. Overwrite it? Y/N:") != Answer::kYes) return RefuseSave(ed, kChanged);
      agreed = onDisk;
      continue;
    }
    // What the features hear of: the bytes of the last look, which are those
    // the user agreed to write over.
    const FileWrite write{s.LoadedPage * PAGE_SIZE, s.PageLength, length, std::span(onDisk.data(), count),
                          std::span(s.PageBuffer.data(), count), pass};
    const WriteVerdict verdict = AskBeforeWrite(ed, write);
    if (verdict.What == WriteVerdict::Kind::kRefused) return RefuseSave(ed, verdict.Why);
    if (verdict.What == WriteVerdict::Kind::kLookAgain) continue;
    const WriteResult result =
        WriteIfStillAsSeen(ed.File, s.FileName, s.LoadedPage, s.PageLength, onDisk, s.PageBuffer);
    TellAfterWrite(ed, write, result);
    using Outcome = WriteResult::Outcome;
    switch (result.What) {
      case Outcome::kWritten: return SaveOutcome::kGoOn;
      // Written meanwhile: the look at the top of the loop finds it and asks.
      case Outcome::kChanged: continue;
      case Outcome::kShrunk: return RefuseSave(ed, kShrunk);
      case Outcome::kGone: return RefuseSave(ed, kGone);
      case Outcome::kFailed: return Failed(ed, result);
      // A page is written whole, never a piece at a time.
      case Outcome::kStopped: return RefuseSave(ed, result.Why);
    }
  }
}

}  // namespace

Refusal DeviceWriteAllowed(Editor& ed) {
  if (ed.State.InUseDeviceAgreed) return std::nullopt;
  const Refusal use = DeviceInUse(ed.File);
  if (!use) return std::nullopt;
  // The question keeps its answer on row 23: the reason gives way first.
  constexpr std::string_view kWriteAnyway = ". Write anyway? Y/N:";
  const std::string reason = ToScreenText(*use).substr(0, kQuestionWidth - kWriteAnyway.size());
  if (ed.Ask("\a" + reason + std::string(kWriteAnyway)) != Answer::kYes) {
    return "Nothing was written: " + reason.substr(0, kQuestionWidth - 22) + ".";
  }
  ed.State.InUseDeviceAgreed = true;
  return std::nullopt;
}

bool PageChanged(const EditorState& s) { return s.PageBuffer != s.DiskPage; }

SaveOutcome OfferSave(Editor& ed) {
  if (!PageChanged(ed.State)) return SaveOutcome::kGoOn;
  const Answer answer = ed.Ask("\aSave changes? Y/N:");
  if (answer == Answer::kYes) return SavePage(ed);
  return answer == Answer::kEscape ? SaveOutcome::kCancelled : SaveOutcome::kGoOn;
}

}  // namespace quor
