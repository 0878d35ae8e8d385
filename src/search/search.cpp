// SPDX-License-Identifier: MIT
#include "search/search.h"

#include <algorithm>
#include <string>

namespace quor {

void SearchForwardBy(Editor& ed, SearchPath path) { SearchWalk(ed, WalkDirection::kForward, path); }

void SearchNext(Editor& ed) { SearchForwardBy(ed, SearchPath::kInPiecesOnceUnchanged); }

void Search(Editor& ed) {
  auto& s = ed.State;
  // A byte that stands for any byte has no form here ("?" is a question mark):
  // a masked text is not offered, as it would search for something else.
  const bool masked = std::find(s.SearchAnyByte.begin(), s.SearchAnyByte.end(), true) != s.SearchAnyByte.end();
  const std::string offered = masked ? std::string() : s.SearchText;
  const TypedLine answer = ed.Type("Search:", offered, 50);
  // ESC keeps the text as edited; one left as offered keeps the last search as it was.
  if (!answer.Escaped || answer.Text != offered) {
    s.SearchText = answer.Text;
    // Typed as a text, every byte counts.
    s.SearchAnyByte.clear();
    s.SearchTypedInHex = false;
  }
  if (answer.Escaped) {
    s.Redraw = true;
    return;
  }
  SearchNext(ed);
}

}  // namespace quor
