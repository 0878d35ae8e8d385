// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

enum class AddressBase { kDecimal, kHexadecimal };

// F5 and F6: asks for a file offset and puts the cursor on it, within the file.
void GoToAddress(Editor& ed, AddressBase base);

// The typed text read leniently: digits of the base count, everything else is
// skipped. A value beyond 64 bits gives the largest offset there is.
int64_t ParseAddress(std::string_view text, AddressBase base);

}  // namespace quor
