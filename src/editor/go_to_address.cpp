// SPDX-License-Identifier: MIT
#include "editor/go_to_address.h"

#include <limits>
#include <optional>

#include "core/cursor.h"
#include "core/feature.h"
#include "core/text.h"

namespace quor {
namespace {

// Room for every offset of a file up to 2^63 - 1 bytes.
constexpr int kDecimalDigits = 19;
constexpr int kHexDigits = 16;

}  // namespace

int64_t ParseAddress(std::string_view text, AddressBase base) {
  constexpr auto kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const uint64_t radix = base == AddressBase::kDecimal ? 10 : 16;
  uint64_t value = 0;
  for (const char ch : text) {
    const std::optional<int> found = DigitValue(static_cast<uint8_t>(ch), static_cast<int>(radix));
    if (!found) continue;
    const int digit = *found;
    // Past every file size: no later digit can bring it back, so it stays there
    // rather than wrapping round to a small offset.
    if (value > (kMost - static_cast<uint64_t>(digit)) / radix) return static_cast<int64_t>(kMost);
    value = value * radix + static_cast<uint64_t>(digit);
  }
  return static_cast<int64_t>(value);
}

void GoToAddress(Editor& ed, AddressBase base) {
  auto& s = ed.State;
  s.TargetAddress = s.CurrentPage * PAGE_SIZE + s.CursorOffset;
  const bool decimal = base == AddressBase::kDecimal;
  const TypedLine typed = ed.Type(decimal ? "Go to adress (decimal):" : "Go to adress (hexadecimal):", s.AddressText,
                                  decimal ? kDecimalDigits : kHexDigits);
  s.AddressText = typed.Text;
  if (!typed.Escaped) {
    TellJumping(ed);
    s.TargetAddress = ParseAddress(s.AddressText, base);
  }
  if (s.TargetAddress < 0) s.TargetAddress = 0;
  if (s.TargetAddress > s.FileSize - 1) s.TargetAddress = s.FileSize - 1;
  s.CurrentPage = s.TargetAddress / PAGE_SIZE;
  // The next pass of the command loop makes that page the one in memory.
  MoveCursorTo(s, static_cast<int>(s.TargetAddress % PAGE_SIZE));
  s.Redraw = true;
}

}  // namespace quor
