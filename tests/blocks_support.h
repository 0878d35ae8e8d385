// SPDX-License-Identifier: MIT
#pragma once
// What the block tests share: the keys to a file offset, row 23 as a notice
// fills it, and where a question's answer falls in a key script.
#include <cstdint>
#include <string>

#include "core/text.h"
#include "support/key_script.h"

namespace quor::test {

// F6 to a file offset.
inline std::string GoTo(int64_t offset) { return "F6 " + Spelled(HexNumber(offset, 1)) + " Enter"; }

// Row 23 from column 3 to the frame: the text alone, nothing left of another.
inline std::string Line23(const std::string& text) { return text + std::string(76 - text.size(), ' '); }

// How many keys the script types: the next one is key number KeysIn + 1.
inline int KeysIn(const std::string& script) { return static_cast<int>(ParseKeyScript(script).size()); }

}  // namespace quor::test
