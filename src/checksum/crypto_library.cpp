// SPDX-License-Identifier: MIT
#include "checksum/crypto_library.h"

#include "checksum/shared_library.h"

namespace quor {
namespace {

// Looks up libcrypto's functions by name, once, and hands out the filled table. Crypto() returns
// null with a reason when the library or one of the listed functions is not found.
struct Loaded {
  Loaded() {
    CryptoLibrary& c = Functions;
    From.Take("EVP_MD_CTX_new", c.MdCtxNew)
        .Take("EVP_MD_CTX_free", c.MdCtxFree)
        .Take("EVP_DigestInit_ex", c.DigestInit)
        .Take("EVP_DigestUpdate", c.DigestUpdate)
        .Take("EVP_DigestFinal_ex", c.DigestFinal)
        .Take("EVP_md5", c.Md5)
        .Take("EVP_sha1", c.Sha1)
        .Take("EVP_sha256", c.Sha256)
        .Take("ERR_get_error", c.GetError)
        .Take("ERR_error_string_n", c.ErrorString)
        .Take("ERR_clear_error", c.ClearError);
  }
  // By the name the package depends on.
  SharedLibrary From{QUOR_LIBCRYPTO_SONAME};
  CryptoLibrary Functions{};
};

}  // namespace

const CryptoLibrary* Crypto(std::string& why) {
  // Built on the first call, even if threads race for it; a failure is kept, not retried.
  static const Loaded loaded;
  return loaded.From.Ready(loaded.Functions, why);
}

}  // namespace quor
