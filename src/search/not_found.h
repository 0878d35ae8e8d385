// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

// A search that found nothing says so on row 23 until the next key: "Not
// found:" and the text as it was typed (as pairs of hex digits after Shift-F7),
// cut to fit.
void SayNotFound(Editor& ed);

}  // namespace quor
