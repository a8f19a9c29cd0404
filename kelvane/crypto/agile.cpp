// Agile encryption's key derivation and the encryption of its key material.
#include "kelvane/crypto/detail/agile.h"

#include <cstring>

namespace kelvane::crypto {

namespace {

// The block keys that tell the keys derived from one password hash apart.
constexpr std::array<uint8_t, 8> kVerifierInputBlock = {0xfe, 0xa7, 0xd2, 0x76,
                                                        0x3b, 0x4b, 0x9e, 0x79};
constexpr std::array<uint8_t, 8> kVerifierValueBlock = {0xd7, 0xaa, 0x0f, 0x6d,
                                                        0x30, 0x61, 0x34, 0x4e};
constexpr std::array<uint8_t, 8> kKeyValueBlock = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
constexpr std::array<uint8_t, 8> kHmacKeyBlock = {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
constexpr std::array<uint8_t, 8> kHmacValueBlock = {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

// Shifting fixes the byte order whatever the host's own order is: 0x01020304 is stored as 04 03 02
// 01.
void PutLittleEndian32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// H0 = SHA-512(salt + password), Hn = SHA-512(n - 1 as 4 bytes + Hn-1).
TKSecret PasswordHash(std::string_view password, const TKSalt& salt, int32_t spinCount) {
  const TKSecret units = PasswordUtf16LE(password);
  TKDigest digest(kSha512);
  digest.Update(salt.data(), salt.size());
  digest.Update(units);
  TKSecret hash = digest.Final();
  // One buffer serves all rounds: bytes 0 to 3 take the round number and the rest takes the
  // previous hash, so the loop allocates no new input block.
  TKSecret round(4 + kAgileHashSize);
  for (int32_t i = 0; i < spinCount; ++i) {
    PutLittleEndian32(round.Data(), static_cast<uint32_t>(i));
    std::memcpy(round.Data() + 4, hash.Data(), kAgileHashSize);
    digest.Update(round);
    // Final also starts the digest afresh, which is why the same object can hash the next round
    // without being rebuilt.
    hash = digest.Final();
  }
  return hash;
}

// The hash with a block key appended, hashed and cut to a key's length.
TKSecret BlockKey(const TKSecret& hash, const std::array<uint8_t, 8>& block) {
  TKDigest digest(kSha512);
  digest.Update(hash);
  digest.Update(block.data(), block.size());
  // Prefix copies the leading bytes into a new secret, and the full hash is wiped when the
  // temporary goes away.
  return digest.Final().Prefix(TKAesCbcEncryptor::kKeySize);
}

// An IV made from the key data salt and a block key.
TKSalt SaltIv(const TKSalt& salt, const void* block, std::size_t size) {
  TKDigest digest(kSha512);
  digest.Update(salt.data(), salt.size());
  digest.Update(block, size);
  const TKSecret hash = digest.Final();
  TKSalt iv{};
  // Only the first bytes of the hash, as many as a salt holds, become the IV.
  std::memcpy(iv.data(), hash.Data(), iv.size());
  return iv;
}

}  // namespace

// The package key is random and not derived from the password. The password hash only leads to the
// keys that encrypt it, together with the verifier and the verifier's hash.
TKAgileKeys MakeAgileKeys(std::string_view password, int32_t spinCount) {
  TKAgileKeys keys;
  keys.spinCount = spinCount;
  RandomBytes(keys.keyDataSalt.data(), keys.keyDataSalt.size());
  RandomBytes(keys.passwordSalt.data(), keys.passwordSalt.size());
  keys.packageKey = RandomSecret(TKAesCbcEncryptor::kKeySize);
  keys.hmacKey = RandomSecret(kAgileHashSize);
  const TKSecret verifier = RandomSecret(kAgileSaltSize);

  const TKSecret hash = PasswordHash(password, keys.passwordSalt, spinCount);
  // The password salt is the IV of all three encryptions below. They stay distinct because each
  // one uses its own block key and so its own AES key.
  const uint8_t* iv = keys.passwordSalt.data();
  keys.encryptedVerifierHashInput = AesCbcEncryptBlocks(BlockKey(hash, kVerifierInputBlock), iv,
                                                        verifier.Data(), verifier.Size());
  // The hash is taken of the plain verifier, so a reader can decrypt both values and test a
  // password before it decrypts any of the package.
  const TKSecret verifierHash = Digest(kSha512, verifier.Data(), verifier.Size());
  keys.encryptedVerifierHashValue = AesCbcEncryptBlocks(BlockKey(hash, kVerifierValueBlock), iv,
                                                        verifierHash.Data(), verifierHash.Size());
  keys.encryptedKeyValue = AesCbcEncryptBlocks(BlockKey(hash, kKeyValueBlock), iv,
                                               keys.packageKey.Data(), keys.packageKey.Size());
  // The HMAC key is encrypted with the package key, so its IV comes from the key data salt and not
  // from the password salt.
  const TKSalt hmacKeyIv = SaltIv(keys.keyDataSalt, kHmacKeyBlock.data(), kHmacKeyBlock.size());
  keys.encryptedHmacKey = AesCbcEncryptBlocks(keys.packageKey, hmacKeyIv.data(),
                                              keys.hmacKey.Data(), keys.hmacKey.Size());
  return keys;
}

// The index enters the hash as four little-endian bytes, so segment 1 hashes the salt followed by
// 01 00 00 00. Each index thus gets its own IV under the one package key.
TKSalt SegmentIv(const TKSalt& keyDataSalt, uint32_t index) {
  uint8_t block[4];
  PutLittleEndian32(block, index);
  return SaltIv(keyDataSalt, block, sizeof block);
}

// The hmac must fill whole AES blocks, because the encryption adds no padding. Its block key
// differs from the one used for the HMAC key, so the two values get different IVs under the same
// package key.
TKSecret EncryptHmacValue(const TKAgileKeys& keys, const TKSecret& hmac) {
  const TKSalt iv = SaltIv(keys.keyDataSalt, kHmacValueBlock.data(), kHmacValueBlock.size());
  return AesCbcEncryptBlocks(keys.packageKey, iv.data(), hmac.Data(), hmac.Size());
}

}  // namespace kelvane::crypto
