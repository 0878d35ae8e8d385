// SPDX-License-Identifier: MIT
#pragma once
// Ctrl-V: a value typed as "TYPE NUMBER" (or "TYPE SUM", the marked block's
// sum) and written, in the chosen byte order, over the bytes from the cursor,
// as typed bytes of the page.
#include <string>

#include "core/editor.h"
#include "features/inspector/block_sum.h"
#include "features/inspector/value_bytes.h"
#include "features/inspector/value_type.h"

namespace quor {

struct TypedValues {
  // The type a typed value has when the user leaves it out; u8, the first one
  // the value row shows, until a value is typed.
  ValueType LastType = ValueType::kU8;
  std::string LastText;  // the text last typed at the Value prompt, offered again

  // Asks for the value and writes its bytes; the cursor ends on the last of
  // them. Anything it cannot write is refused on row 23, and nothing changes.
  void Type(Editor& ed, ByteOrder order);

 private:
  // "u32 crc32": the marked block's sum in place of a number.
  void TypeSum(Editor& ed, ByteOrder order, const SumAsked& asked);
};

}  // namespace quor
