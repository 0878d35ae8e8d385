// SPDX-License-Identifier: MIT
#include "features/replace/replace.h"

#include <algorithm>

#include "core/editor.h"
#include "features/replace/match_count.h"
#include "features/replace/match_window.h"
#include "navigation/place_cursor.h"
#include "search/hex_search.h"
#include "search/not_found.h"

namespace quor {
namespace {

const PcKey kCtrlQ = Plain(CtrlKey('Q'));
constexpr std::string_view kViewOnly = "View only: nothing can be replaced";
// The search's text field; "With (50 bytes, not 49):" and 50 still fit row 23.
constexpr int kTextField = 50;
// Sixteen bytes with blanks between, so that "With hex (16 bytes, not 15):"
// and the field fit row 23.
constexpr size_t kMostHexBytes = 16;
// Two digits a byte and a blank between bytes: 3 * 16 - 1 = 47 columns.
constexpr int kHexField = 3 * kMostHexBytes - 1;

// Serves both as the check while hex is typed and as the reading of the line afterwards, so the
// two agree on what is accepted: 1 to 16 bytes.
std::optional<HexText> HexOf(const std::string& text) {
  std::optional<HexText> hex = BytesFromHex(text);
  if (hex && (hex->Bytes.empty() || hex->Bytes.size() > kMostHexBytes)) return std::nullopt;
  return hex;
}

// The text in the window's title.
constexpr size_t kListedText = 32;

std::string Bytes(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

}  // namespace

std::vector<Command> Replace::Commands() {
  // Makes the action for either kind of prompt. The three commands that replace need a byte under
  // the cursor and a writable file; the list needs neither, as List answers for a missing search
  // text itself and an empty file counts no matches.
  const auto texts = [this](bool hex) { return [this, hex](Editor& ed) { AskTexts(ed, hex); }; };
  return {
      {AfterPrefix(kCtrlQ, 'A'), kNeedsByte | kNeedsWritableFile, texts(false), "Ctrl-Q A", "Ctrl-Q A", "A replace",
       kViewOnly},
      {AfterPrefix(kCtrlQ, 'H'), kNeedsByte | kNeedsWritableFile, texts(true), "Ctrl-Q H", "Ctrl-Q H", "H hex",
       kViewOnly},
      {AfterPrefix(kCtrlQ, 'L'), kNeedsNothing, [this](Editor& ed) { List(ed); }, "Ctrl-Q L", "Ctrl-Q L", "L list"},
      {OnKey(Plain(CtrlKey('L'))), kNeedsByte | kNeedsWritableFile, [this](Editor& ed) { Repeat(ed); }, "Ctrl-L",
       "Ctrl-L", "", kViewOnly},
  };
}

std::vector<std::string_view> Replace::HelpLines() const {
  return {
      "",
      "   Ctrl-Q A      : replace a text by one as long, asking",
      "                   Y/N/A(ll)/ESC at each match from here",
      "   Ctrl-Q H      : the same for hex bytes; ?? is any byte,",
      "                   in With hex it keeps the byte found",
      "   Ctrl-L        : repeat the last replace from the cursor",
      "   Ctrl-Q L      : list every match of the last search",
  };
}

// The mark is an offset in the file open before. `last_` and the typed texts stay, so Ctrl-L can
// repeat the replace in the next file.
void Replace::FileOpened(Editor&, const std::string&) { marked_.reset(); }

uint8_t Replace::ByteMark(const Editor& ed, int offset) const {
  if (!marked_ || !last_) return 0;
  // Compared as file offsets, not page offsets, so a match that runs over a page's end is marked
  // on whichever of its pages is in memory.
  const int64_t at = ed.State.LoadedPage * PAGE_SIZE + offset;
  return at >= *marked_ && at < *marked_ + static_cast<int64_t>(last_->Length()) ? kMatchMark : 0;
}

// Asks for both texts, then runs the replace. `last_` is set only once both are accepted with
// equal lengths, so ESC at either prompt leaves Ctrl-L with the replace before.
void Replace::AskTexts(Editor& ed, bool hex) {
  ed.State.Redraw = true;
  // References, so that what is typed is kept in the member and offered the next time, separately
  // for text and hex.
  std::string& fromText = hex ? FromHex : FromText;
  std::string& withText = hex ? WithHex : WithText;
  const int field = hex ? kHexField : kTextField;
  const LineCheck valid = [](const std::string& text) { return HexOf(text).has_value(); };
  const TypedLine from = ed.Type(hex ? "Replace hex:" : "Replace:", fromText, field, hex ? valid : LineCheck());
  fromText = from.Text;
  if (from.Escaped || from.Text.empty()) return;
  ReplaceTexts texts;
  if (hex) {
    const HexText bytes = *HexOf(from.Text);
    texts.From = bytes.Bytes;
    texts.FromAny = bytes.Any;
    texts.Hex = true;
  } else {
    texts.From = from.Text;
  }
  // A With of another length is refused with both lengths, and asked again.
  std::string prompt = hex ? "With hex:" : "With:";
  for (;;) {
    const TypedLine with = ed.Type(prompt, withText, field, hex ? valid : LineCheck());
    withText = with.Text;
    if (with.Escaped) return;
    size_t length = with.Text.size();
    if (hex) {
      const HexText bytes = *HexOf(with.Text);
      texts.With = bytes.Bytes;
      texts.WithAny = bytes.Any;
      length = bytes.Bytes.size();
    } else {
      texts.With = with.Text;
    }
    // From is not empty here, so an empty With never passes: for a From of 4 bytes the next prompt
    // reads "With (4 bytes, not 0):". ESC is the other way out of the loop.
    if (length == texts.Length()) break;
    prompt = std::string(hex ? "With hex (" : "With (") + Bytes(texts.Length()) + ", not " + std::to_string(length) + "):";
  }
  last_ = std::move(texts);
  Run(ed);
}

void Replace::Repeat(Editor& ed) {
  // Run reads `last_` without looking whether it is set, so the check has to be made here.
  if (!last_) {
    ed.Ui.Notice("No replace yet: Ctrl-Q A replaces a text, Ctrl-Q H hex bytes");
    return;
  }
  Run(ed);
}

// Every match from the start of the file, not one overlapping another, as a
// replace takes them.
void Replace::List(Editor& ed) {
  auto& s = ed.State;
  s.Redraw = true;
  if (s.SearchText.empty()) {
    ed.Ui.Notice("No search text yet: F7, Shift-F7, Ctrl-Q A or Ctrl-Q H gives one");
    return;
  }
  // Counts from offset 0 wherever the cursor is. Matches past kMostListed are still counted but
  // not kept.
  const MatchCount count = CountMatches(ed, SearchPattern(s.SearchText, s.SearchAnyByte), 0, kMostListed);
  // A count stopped before its first match still opens the window, whose title says how far it
  // came; "not found" would claim more than was searched.
  if (count.Count == 0 && !count.Stopped) {
    SayNotFound(ed);
    return;
  }
  std::string what = s.SearchTypedInHex ? HexPairs(s.SearchText, s.SearchAnyByte, kListedText)
                                        : "\"" + s.SearchText.substr(0, kListedText) + "\"";
  // Control codes stay off the screen.
  std::replace_if(what.begin(), what.end(), [](char ch) { return static_cast<uint8_t>(ch) < 32; }, '.');
  if (const std::optional<int64_t> at = ChooseMatch(ed, count, what)) {
    // Must come before the cursor moves: the features are told of the place being left, which
    // Ctrl-O returns to.
    TellJumping(ed);
    PlaceCursorAt(ed, *at);
  }
}

}  // namespace quor
