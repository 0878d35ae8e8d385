// SPDX-License-Identifier: MIT
#include "features/inspector/block_sum.h"

#include <string>
#include <vector>

#include "core/feature.h"
#include "core/stop.h"
#include "core/text.h"
#include "filewalk/range_sums.h"
#include "pagefile/range_write.h"

namespace quor {
namespace {

// The words are views into `text`, which must outlive them. Several spaces in a row make no empty
// word: "u32  crc32" gives "u32" (0 to 3) and "crc32" (5 to 10).
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t at = text.find_first_not_of(' '); at != std::string_view::npos; at = text.find_first_not_of(' ', at)) {
    // After the last word find gives npos; the minimum turns that into the text's end, where the
    // next search finds nothing and the loop stops.
    const size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

std::optional<SumAsked> AskedForSum(std::string_view text, ValueType lastType) {
  const std::vector<std::string_view> words = Words(text);
  if (words.size() == 1) {
    if (const SumInfo* info = SumNamed(words[0])) return SumAsked{lastType, info};
  }
  if (words.size() == 2) {
    const std::optional<ValueType> type = ValueTypeNamed(words[0]);
    const SumInfo* info = SumNamed(words[1]);
    if (type && info != nullptr) return SumAsked{*type, info};
  }
  // Not an error: TypedValues::Type then parses the same text as a typed number.
  return std::nullopt;
}

std::optional<std::string> SumTypeRefusal(const SumAsked& asked) {
  const std::string type(ValueTypeName(asked.Type)), sum(asked.Info->Name);
  if (IsFloat(asked.Type)) return "A sum is written as an integer, u8 to u64, not as " + type;
  const int width = ValueWidth(asked.Type);
  // A type wider than the sum is accepted. A sum of more than 8 bytes fits no integer type here,
  // so the refusal names the key that shows it instead.
  if (static_cast<size_t>(width) < asked.Info->Width) {
    return sum + " takes " + std::to_string(asked.Info->Width) + " bytes; " + type + " holds " +
           std::to_string(width) + (asked.Info->Width > 8 ? " (Ctrl-K S shows it)" : "");
  }
  return std::nullopt;
}

std::optional<uint64_t> SumOfBlock(Editor& ed, const SumAsked& asked) {
  const std::optional<ByteRange> block = MarkedRangeOf(ed);
  if (!block) {
    ed.Ui.Notice("No block is shown: Ctrl-K B and K mark one, Ctrl-K H shows a hidden one");
    return std::nullopt;
  }
  // Only the kind asked for is computed, in one walk over the block.
  const RangeSums sums = SumRange(ed, *block, {asked.Info->Kind});
  switch (sums.Walk.What) {
    case RangeWalk::Kind::kDone: break;
    case RangeWalk::Kind::kStopped:
      ed.Ui.Notice("Stopped at " + HexNumber(sums.Walk.At, 8) + ": nothing was typed");
      return std::nullopt;
    case RangeWalk::Kind::kShrunk:
    case RangeWalk::Kind::kRefused:
      ed.Ui.Notice("The file has shrunk on disk: it ends at " + HexNumber(sums.Walk.At, 8));
      return std::nullopt;
    case RangeWalk::Kind::kFailed: RuntimeErrorStop(sums.Walk.Error, RangePlace("read", sums.Walk.At));
  }
  // A walk that reached its end may still lack this sum, and its own explanation goes to row 23.
  if (!sums.Has(asked.Info->Kind)) {
    ed.Ui.Notice(sums.Missing());
    return std::nullopt;
  }
  // The number has room for 8 bytes at most, so SumTypeRefusal has to pass first, as TypeSum sees
  // to.
  return sums.Number(asked.Info->Kind);
}

}  // namespace quor
