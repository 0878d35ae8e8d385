// SPDX-License-Identifier: MIT
#pragma once
// A refusal: why something asked for cannot be done, in a few plain words for
// row 23, a question or standard error; none when it can. The one form in which
// every layer above the system calls says no.
#include <optional>
#include <string>

namespace quor {

using Refusal = std::optional<std::string>;

}  // namespace quor
