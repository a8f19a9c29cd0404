// An ODS package encrypted with a password: each member but the mimetype and the manifest
// deflated and then encrypted with AES-256-CBC, its key derived by PBKDF2 (HMAC-SHA1) from
// the SHA-256 of the password's UTF-8 bytes, with a random salt and IV per member; the
// manifest says how, with the SHA-256 of each member's first 1024 deflated bytes, which lets
// a reader tell a wrong password.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/crypto/detail/agile.h"
#include "kelvane/save/detail/packageplan.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane::ods {

// What the manifest says of one encrypted member (binary values in Base64).
struct TKMemberEncryption {
  std::string fullPath;
  uint64_t size = 0;  // before deflating
  std::string checksum;
  std::string iv;
  std::string salt;
  int32_t iterations = 0;
};

// The deflated bytes the checksum covers.
inline constexpr std::size_t kChecksumHead = 1024;

// A member's fresh salt and IV, and its key being derived on a thread of its own, so that
// the derivations of all members run beside each other and beside the writing.
struct TKMemberKey {
  crypto::TKSalt salt{};
  crypto::TKSalt iv{};
  std::future<crypto::TKSecret> key;
};

// Raises EKelvaneError for an iteration count below 1 or above 10,000,000 or a password
// that is not UTF-8, before anything is written.
void CheckEncryption(std::string_view password, int32_t iterations);

// Starts the derivation of count members' keys. The password is not kept: only the digest
// the derivation starts from, wiped when the last derivation ends.
std::vector<TKMemberKey> StartMemberKeys(std::string_view password, int32_t iterations,
                                         std::size_t count);

// The manifest of plan, with encryption data for the members listed in `encrypted`.
int32_t WriteManifest(TStream* stream, const detail::TKPackagePlan& plan,
                      const TTextConverter& textConverter, const std::string& codePageName,
                      const std::string& bom, const std::vector<TKMemberEncryption>& encrypted);

}  // namespace kelvane::ods
