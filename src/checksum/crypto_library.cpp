// SPDX-License-Identifier: MIT
#include "checksum/crypto_library.h"

#include <dlfcn.h>

namespace quor {
namespace {

struct Loaded {
  CryptoLibrary Library{};
  bool Ready = false;
  std::string Why;
};

// Each of the library's functions by its name; false, with the reason, when
// one is missing.
template <typename Function>
bool Take(void* handle, const char* name, Function& function, std::string& why) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (function == nullptr) why = std::string(QUOR_LIBCRYPTO_SONAME " has no ") + name;
  return function != nullptr;
}

Loaded Load() {
  Loaded loaded;
  // By the name the package depends on, found as the loader finds a linked
  // library.
  void* handle = ::dlopen(QUOR_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    loaded.Why = error != nullptr ? error : QUOR_LIBCRYPTO_SONAME " cannot be loaded";
    return loaded;
  }
  CryptoLibrary& c = loaded.Library;
  loaded.Ready = Take(handle, "EVP_MD_CTX_new", c.MdCtxNew, loaded.Why) &&
                 Take(handle, "EVP_MD_CTX_free", c.MdCtxFree, loaded.Why) &&
                 Take(handle, "EVP_DigestInit_ex", c.DigestInit, loaded.Why) &&
                 Take(handle, "EVP_DigestUpdate", c.DigestUpdate, loaded.Why) &&
                 Take(handle, "EVP_DigestFinal_ex", c.DigestFinal, loaded.Why) &&
                 Take(handle, "EVP_md5", c.Md5, loaded.Why) && Take(handle, "EVP_sha1", c.Sha1, loaded.Why) &&
                 Take(handle, "EVP_sha256", c.Sha256, loaded.Why) &&
                 Take(handle, "ERR_get_error", c.GetError, loaded.Why) &&
                 Take(handle, "ERR_error_string_n", c.ErrorString, loaded.Why) &&
                 Take(handle, "ERR_clear_error", c.ClearError, loaded.Why);
  // Kept loaded even when a function is missing: the handle is the process's
  // until it ends, as a linked library would be.
  return loaded;
}

}  // namespace

const CryptoLibrary* Crypto(std::string& why) {
  static const Loaded loaded = Load();
  if (!loaded.Ready) why = loaded.Why;
  return loaded.Ready ? &loaded.Library : nullptr;
}

}  // namespace quor
