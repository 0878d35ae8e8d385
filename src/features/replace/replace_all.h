// SPDX-License-Identifier: MIT
#pragma once
// A's replace-all from a match on: the count at the search's speed, the
// write's own question with it ("Replace all 37 from here? Y/N:"), and one
// write of the range from the first match to the end of the last, with the
// promises of a save (pagefile/range_save.h): journalled as one entry, which
// --revert undoes whole.
#include <cstdint>

#include "core/editor.h"
#include "features/replace/replace_texts.h"
#include "pagefile/range_save.h"

namespace quor {

struct AllReplaced {
  enum class Kind { kWritten, kStopped, kNone, kCancelled, kNotWritten };
  Kind What = Kind::kNone;  // kStopped: ESC at the count; kNotWritten: row 23 says why
  int64_t Replaced = 0;
};

// The page in memory must hold no changes (its save question comes first).
AllReplaced ReplaceAllFrom(Editor& ed, const ReplaceTexts& texts, int64_t at);

}  // namespace quor
