// SPDX-License-Identifier: MIT
#pragma once
// The system's words for what went wrong, in the language the user chose.

namespace quor {

// Loads the language of strerror's texts once, before the first of them is
// taken: most runs show none, and loading it at every start cost about 25 us
// before the first screen.
void UseMessageLanguage();

// strerror's text, in that language.
const char* SystemErrorText(int error);

}  // namespace quor
