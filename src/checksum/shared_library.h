// SPDX-License-Identifier: MIT
#pragma once
// A library loaded by its soname when it is first needed rather than linked:
// a linked one is loaded, relocated and partly resident in every run, though
// most runs never call it.
#include <string>

namespace quor {

class SharedLibrary {
 public:
  // Loads it now, as the loader finds a linked library; Why() says why not.
  explicit SharedLibrary(const char* soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Each of its functions by name; after the first that is missing, Why()
  // names it.
  template <typename Function>
  SharedLibrary& Take(const char* name, Function& function) {
    function = reinterpret_cast<Function>(Symbol(name));
    return *this;
  }

  // The table of functions taken from it, or null with the reason in why.
  template <typename Table>
  const Table* Ready(const Table& table, std::string& why) const {
    if (!why_.empty()) why = why_;
    return why_.empty() ? &table : nullptr;
  }

 private:
  void* Symbol(const char* name);

  const char* soname_;
  void* handle_ = nullptr;
  std::string why_;
};

}  // namespace quor
