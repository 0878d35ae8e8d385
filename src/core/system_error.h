// SPDX-License-Identifier: MIT
#pragma once
// The system's words for what went wrong, in the language the user chose.

namespace quor {

// Loads the language of the system's texts (strerror's, the loader's) once,
// before the first of them is taken: most runs show none, and loading it is a
// fiftieth of the time to the first screen.
void UseMessageLanguage();

// strerror's text, in that language.
const char* SystemErrorText(int error);

}  // namespace quor
