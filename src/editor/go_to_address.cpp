#include "editor/go_to_address.h"

#include "screen/prompt_line.h"

namespace quor {

int32_t ParseAddress(std::string_view text, AddressBase base) {
  uint32_t value = 0;  // unsigned, so that the wrap of the 32-bit product is defined
  for (const char ch : text) {
    auto key = static_cast<uint8_t>(ch);
    if (base == AddressBase::kHexadecimal && key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    int digit = -1;
    if (key >= '0' && key <= '9') {
      digit = key - '0';
    } else if (base == AddressBase::kHexadecimal && key >= 'A' && key <= 'F') {
      digit = key - 'A' + 10;
    }
    if (digit >= 0) value = value * (base == AddressBase::kDecimal ? 10u : 16u) + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

void GoToAddress(Editor& ed, AddressBase base) {
  auto& s = ed.State;
  s.TargetAddress = s.CurrentPage * PAGE_SIZE + s.CursorOffset;
  const bool decimal = base == AddressBase::kDecimal;
  s.AddressText = PromptInput(ed, 15, decimal ? "Go to adress (decimal):" : "Go to adress (hexadecimal):",
                              s.AddressText, decimal ? 9 : 8);
  if (!s.InputAborted) s.TargetAddress = ParseAddress(s.AddressText, base);
  if (s.TargetAddress < 0) s.TargetAddress = 0;
  if (s.TargetAddress > s.FileSize - 1) s.TargetAddress = s.FileSize - 1;
  s.CursorOffset = static_cast<int16_t>(s.TargetAddress % PAGE_SIZE);
  s.CurrentPage = s.TargetAddress / PAGE_SIZE;
  s.CursorColumn = static_cast<int16_t>(s.CursorOffset % 8);
  s.CursorRow = static_cast<int16_t>(s.CursorOffset / 8);
  s.Redraw = true;
}

}  // namespace quor
