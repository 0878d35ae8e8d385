#pragma once
// Leaving a changed page: the question whether to save it, and the write in place.
#include "core/editor.h"

namespace quor {

// True when PageBuffer differs from DiskPage anywhere.
bool PageChanged(const EditorState& s);

// Run by GoToPage before it replaces the page in memory. Returns false when the
// user cancelled with ESC: then nothing may be loaded.
bool OfferSave(Editor& ed);

}  // namespace quor
