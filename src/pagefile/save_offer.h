// SPDX-License-Identifier: MIT
#pragma once
// Leaving a changed page: the question whether to save it, and the write in place.
#include "core/editor.h"
#include "core/refusal.h"

namespace quor {

// True when PageBuffer differs from DiskPage anywhere.
bool PageChanged(const EditorState& s);

enum class SaveOutcome {
  kGoOn,       // saved, unchanged, or the edits dropped: the page may be replaced
  kCancelled,  // ESC at the question
  kRefused,    // Y, but the file on disk (or a feature) refused the write; row 23 says why
};

// Run by GoToPage before it replaces the page in memory; unless it gives kGoOn
// nothing may be loaded and the edits stay as they are.
SaveOutcome OfferSave(Editor& ed);

// Before a write to a block device that is mounted or in use, the question
// "/dev/sdb1 is mounted at /mnt/disk. Write anyway? Y/N:", until the user
// says Y once in the run; the notice that nothing was written where not.
Refusal DeviceWriteAllowed(Editor& ed);

}  // namespace quor
