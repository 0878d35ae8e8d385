// SPDX-License-Identifier: MIT
#include "core/system_error.h"

#include <clocale>
#include <cstring>

namespace quor {

void UseMessageLanguage() {
  // Once, whichever thread asks first; the character set stays as main set it.
  static const bool loaded = std::setlocale(LC_MESSAGES, "") != nullptr;
  static_cast<void>(loaded);
}

const char* SystemErrorText(int error) {
  UseMessageLanguage();
  return std::strerror(error);
}

}  // namespace quor
