// SPDX-License-Identifier: MIT
// A replace from the cursor on: each match marked and asked for in turn, Y and
// N through the page in memory and its save question, A through one write of
// a range from the match on.
#include <algorithm>
#include <string>

#include "core/cursor.h"
#include "core/editor.h"
#include "core/stop.h"
#include "features/replace/replace.h"
#include "features/replace/replace_all.h"
#include "navigation/place_cursor.h"
#include "pagefile/page_access.h"
#include "pagefile/save_offer.h"
#include "screen/frame.h"
#include "screen/page_view.h"
#include "search/block_search.h"
#include "search/not_found.h"

namespace quor {
namespace {

constexpr std::string_view kQuestion = "Replace? Y/N/A/ESC:";

// Replacements made: those in pages that have gone to the file, and those in
// the page in memory, whose save question decides.
struct Tally {
  int64_t Saved = 0;
  int64_t InPage = 0;
  int64_t Total() const { return Saved + InPage; }
};

enum class Left { kLeft, kDropped, kStayed };

// Whether the file holds the page in memory as it is now: it was saved.
bool FileHoldsPage(Editor& ed) {
  const auto& s = ed.State;
  Page onDisk{};
  int got = 0;
  if (const int error = ed.File.ReadPage(s.LoadedPage, onDisk, s.PageLength, got); error != 0) {
    RuntimeErrorStop(error, PagePlace("read", s.LoadedPage));
  }
  return got == s.PageLength && std::equal(onDisk.begin(), onDisk.begin() + got, s.PageBuffer.begin());
}

// The page's save question, when it was changed; afterwards the page in
// memory is the file's. The replacements in it count once it is saved.
Left LeavePage(Editor& ed, Tally& tally) {
  Left left = Left::kLeft;
  if (PageChanged(ed.State)) {
    if (OfferSave(ed) != SaveOutcome::kGoOn) return Left::kStayed;
    if (!FileHoldsPage(ed)) left = Left::kDropped;
    ReloadPage(ed);
  }
  tally.Saved += left == Left::kLeft ? tally.InPage : 0;
  tally.InPage = 0;
  return left;
}

// The cursor onto the match, through the page's question when it lies on another page.
bool GoToMatch(Editor& ed, int64_t at, Tally& tally) {
  auto& s = ed.State;
  if (at / PAGE_SIZE != s.LoadedPage) {
    if (LeavePage(ed, tally) == Left::kStayed) return false;
    if (!PlaceCursorAt(ed, at)) return false;
  }
  MoveCursorTo(s, static_cast<int>(at % PAGE_SIZE));
  return true;
}

// The page with the match marked and the cursor on it, as the command loop draws it.
void ShowMatch(Editor& ed) {
  auto& s = ed.State;
  DrawPage(ed, s.PageBuffer);
  ShowTitleBar(ed);
  DrawCursorCell(ed, s.CursorColumn, s.CursorRow, true);
  ShowPosition(ed);
}

// Y: the match's bytes in the page in memory. One that runs on into the next
// page is finished there after the page's question; ESC there takes back its
// first part, and with the page's changes dropped it is not finished either.
bool ReplaceAt(Editor& ed, const ReplaceTexts& texts, int64_t at, Tally& tally) {
  auto& s = ed.State;
  const size_t n = texts.Length();
  const auto first = static_cast<size_t>(at - s.LoadedPage * PAGE_SIZE);
  const size_t here = std::min(n, static_cast<size_t>(s.PageLength) - first);
  const Page before = s.PageBuffer;
  for (size_t k = 0; k < here; ++k) s.PageBuffer[first + k] = texts.ByteOver(k, s.PageBuffer[first + k]);
  if (here == n) {
    ++tally.InPage;
    return true;
  }
  const Left left = LeavePage(ed, tally);
  if (left == Left::kStayed) {
    s.PageBuffer = before;
    return false;
  }
  if (left == Left::kDropped) return true;
  if (!PlaceCursorAt(ed, (s.LoadedPage + 1) * PAGE_SIZE)) return false;
  for (size_t k = here; k < n; ++k) s.PageBuffer[k - here] = texts.ByteOver(k, s.PageBuffer[k - here]);
  MoveCursorTo(s, static_cast<int>(n - here - 1));
  ++tally.InPage;
  return true;
}

// A: the page's question first, so that the count is the file's. True when
// the match is to be asked about again (N to the write's question).
bool ReplaceAll(Editor& ed, const ReplaceTexts& texts, int64_t at, Tally& tally) {
  if (LeavePage(ed, tally) == Left::kStayed) return false;
  const AllReplaced all = ReplaceAllFrom(ed, texts, at);
  if (all.What == AllReplaced::Kind::kWritten) tally.Saved += all.Replaced;
  if (all.What == AllReplaced::Kind::kNone) SayNotFound(ed);
  return all.What == AllReplaced::Kind::kCancelled && !ed.State.InputAborted;
}

// The answer at a match, Y or N; 0 when the replace ends here (ESC, or A,
// whatever became of it). Other keys beep and ask again.
char AnswerAt(Editor& ed, const ReplaceTexts& texts, int64_t at, Tally& tally) {
  for (;;) {
    ShowMatch(ed);
    const TypedLine key = ed.Type(kQuestion, "", 1);
    if (key.Escaped) return 0;
    const char typed = key.Text.empty() ? 0 : key.Text[0];
    if (typed == 'Y' || typed == 'N') return typed;
    if (typed != 'A') {
      ed.Ui.Beep();
    } else if (!ReplaceAll(ed, texts, at, tally)) {
      return 0;
    }
  }
}

}  // namespace

void Replace::Run(Editor& ed) {
  auto& s = ed.State;
  s.Redraw = true;
  const ReplaceTexts texts = *last_;
  // The replace's text is the last search text: F8 and Ctrl-Q L take it.
  s.SearchText = texts.From;
  s.SearchAnyByte = texts.FromAny;
  s.SearchTypedInHex = texts.Hex;
  const auto n = static_cast<int64_t>(texts.Length());
  Tally tally;
  bool jumped = false, found = false;
  for (int64_t from = CursorAt(s);;) {
    const SearchFind next = FindForwardFrom(ed, from);
    if (next.End == SearchEnd::kStopped) break;
    if (next.End == SearchEnd::kNotFound) {
      if (!found) SayNotFound(ed);
      break;
    }
    found = true;
    // The first move is a jump, for Ctrl-O; the steps from match to match are not.
    if (!jumped && next.At != CursorAt(s)) TellJumping(ed);
    jumped = true;
    if (!GoToMatch(ed, next.At, tally)) break;
    marked_ = next.At;
    const char answer = AnswerAt(ed, texts, next.At, tally);
    marked_.reset();
    if (answer == 0 || (answer == 'Y' && !ReplaceAt(ed, texts, next.At, tally))) break;
    from = next.At + n;
  }
  marked_.reset();
  if (found) ed.Ui.Note(std::to_string(tally.Total()) + " replaced", "");
}

}  // namespace quor
