// SPDX-License-Identifier: MIT
#pragma once
// A write of a range beyond the page in memory (a block's fill, copy or read,
// a replace-all), with the promises of a page save: the changed page in memory
// is offered for saving first, the exact write is asked, the features hear of
// it as one write (the journal keeps one entry) and of every run before it is
// written, it goes in pieces with progress and ESC between them, and the page
// in memory is read again afterwards.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "core/range_source.h"

namespace quor {

struct RangeSave {
  ByteRange Range;
  const RangeSource* Source = nullptr;
  // The question that asks for this very write ("Fill 4096 bytes
  // 00001000-00001FFF? Y/N:"); only Y writes.
  std::string Question;
  // For the journal, as FileWrite has them.
  std::string Label;
  int64_t UndoBytes = 0;
};

enum class RangeSaveOutcome {
  kWritten,    // every byte of the range is as the source gave it
  kCancelled,  // not asked for: ESC at the page's question, or no Y to the write's
  kRefused,    // nothing written: the file or a feature refused; row 23 says why
  kPartly,     // written in part (ESC, or a failure): row 23 says how far and that --revert undoes it
};

RangeSaveOutcome SaveRange(Editor& ed, const RangeSave& save);

// "00001000-00001FFF": a range as its questions and messages name it.
std::string RangeText(ByteRange range);

}  // namespace quor
