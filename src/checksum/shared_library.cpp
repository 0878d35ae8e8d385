// SPDX-License-Identifier: MIT
#include "checksum/shared_library.h"

#include <dlfcn.h>

namespace quor {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
  ::dlerror();  // no earlier failure's words taken for this one's
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* error = ::dlerror();
    why_ = error != nullptr ? error : std::string(soname) + " cannot be loaded";
  }
  // Never closed: the library is the process's until it ends, as a linked one
  // would be, and the functions taken from it stay valid.
}

void* SharedLibrary::Symbol(const char* name) {
  if (!why_.empty()) return nullptr;
  void* function = ::dlsym(handle_, name);
  if (function == nullptr) why_ = std::string(soname_) + " has no " + name;
  return function;
}

}  // namespace quor
