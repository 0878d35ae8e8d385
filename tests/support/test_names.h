// SPDX-License-Identifier: MIT
#pragma once
// Readable names for the cases of parameterised tests.
#include <string>
#include <string_view>

namespace quor::test {

// A key script as a test name (letters, digits and "_" only): "Ctrl-P a 1" gives
// "CtrlP_a_1", "#255" gives "Code255", and any other character its bytes in
// hexadecimal ("," gives "x2C"). An empty script gives "NoKeys".
std::string KeysName(std::string_view keys);

}  // namespace quor::test
