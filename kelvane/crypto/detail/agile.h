// The keys of an Office Open XML package encrypted with the agile scheme (AES-256-CBC,
// SHA-512): a random package key, encrypted under a key derived from the password, with the
// verifier that lets a reader tell a wrong password, and the key of the data-integrity
// HMAC. The package itself is encrypted in segments of 4096 bytes, each with its own IV.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kelvane/crypto/detail/cipher.h"

namespace kelvane::crypto {

inline constexpr std::size_t kAgileSaltSize = 16;
inline constexpr std::size_t kAgileHashSize = 64;  // SHA-512
inline constexpr std::size_t kAgileSegmentSize = 4096;
// The largest spin count a reader accepts.
inline constexpr int32_t kMaxSpinCount = 10000000;

using TKSalt = std::array<uint8_t, kAgileSaltSize>;

struct TKAgileKeys {
  int32_t spinCount = 0;
  TKSalt keyDataSalt{};
  TKSalt passwordSalt{};
  TKSecret packageKey;  // encrypts the segments, the HMAC key and the HMAC
  TKSecret hmacKey;
  // What EncryptionInfo carries, each encrypted as the scheme says.
  TKSecret encryptedVerifierHashInput;
  TKSecret encryptedVerifierHashValue;
  TKSecret encryptedKeyValue;
  TKSecret encryptedHmacKey;
};

// Fresh random keys and salts, the package key encrypted under the password (UTF-16LE, with
// spinCount iterations of SHA-512). The password is not kept.
TKAgileKeys MakeAgileKeys(std::string_view password, int32_t spinCount);

// The IV of segment `index` of the package.
TKSalt SegmentIv(const TKSalt& keyDataSalt, uint32_t index);

// The HMAC of the EncryptedPackage stream, encrypted for EncryptionInfo.
TKSecret EncryptHmacValue(const TKAgileKeys& keys, const TKSecret& hmac);

}  // namespace kelvane::crypto
