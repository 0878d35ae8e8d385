#include "pagefile/save_offer.h"

namespace quor {

bool PageChanged(const EditorState& s) { return s.PageBuffer != s.DiskPage; }

bool OfferSave(Editor& ed) {
  (void)ed;  // no command edits a page yet, so there is nothing to offer
  return true;
}

}  // namespace quor
