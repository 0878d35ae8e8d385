// SPDX-License-Identifier: MIT
#pragma once
// libcrypto, loaded the first time a digest is asked for. Linked in, its
// loading and relocation would keep about 1.4 MB resident in every run, and
// most runs never sum a block.
#include <openssl/err.h>
#include <openssl/evp.h>

#include <string>

namespace quor {

struct CryptoLibrary {
  decltype(&::EVP_MD_CTX_new) MdCtxNew;
  decltype(&::EVP_MD_CTX_free) MdCtxFree;
  decltype(&::EVP_DigestInit_ex) DigestInit;
  decltype(&::EVP_DigestUpdate) DigestUpdate;
  decltype(&::EVP_DigestFinal_ex) DigestFinal;
  decltype(&::EVP_md5) Md5;
  decltype(&::EVP_sha1) Sha1;
  decltype(&::EVP_sha256) Sha256;
  decltype(&::ERR_get_error) GetError;
  decltype(&::ERR_error_string_n) ErrorString;
  decltype(&::ERR_clear_error) ClearError;
};

// The library, loaded once for the process; null where it cannot be, with the
// loader's words in `why`.
const CryptoLibrary* Crypto(std::string& why);

}  // namespace quor
