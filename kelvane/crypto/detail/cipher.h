// The cryptography of encrypted packages, on OpenSSL: random bytes from the system, digests,
// HMAC, AES-256-CBC and key derivation. Key material lives in TKSecret, which wipes its
// bytes when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kelvane::crypto {

// A fixed number of bytes of key material (a key, a password's encoding, a hash on the way
// to a key), wiped when destroyed. Movable, not copyable: one copy of a key at a time.
class TKSecret {
 public:
  TKSecret() = default;
  explicit TKSecret(std::size_t size);
  TKSecret(const void* bytes, std::size_t size);
  TKSecret(TKSecret&& other) noexcept;
  TKSecret& operator=(TKSecret&& other) noexcept;
  TKSecret(const TKSecret&) = delete;
  TKSecret& operator=(const TKSecret&) = delete;
  ~TKSecret();

  uint8_t* Data() { return bytes_.get(); }
  const uint8_t* Data() const { return bytes_.get(); }
  std::size_t Size() const { return size_; }
  // The first `size` bytes as a secret of their own (a digest cut to a key's length).
  TKSecret Prefix(std::size_t size) const;

 private:
  void Wipe();

  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

// Fills size bytes from the system's generator; a generator that fails raises
// EKelvaneError (a file is never written with weaker randomness).
void RandomBytes(void* out, std::size_t size);
TKSecret RandomSecret(std::size_t size);

// Lets a test replace the generator (a function returning false fails like the system's);
// an empty function restores the system's.
void SetRandomSourceForTest(std::function<bool(void* out, std::size_t size)> source);

enum TKDigestKind { kSha1, kSha256, kSha512 };

// A digest taken in pieces. Reusable: Final starts it again.
class TKDigest {
 public:
  explicit TKDigest(TKDigestKind kind);
  TKDigest(const TKDigest&) = delete;
  TKDigest& operator=(const TKDigest&) = delete;
  ~TKDigest();

  void Update(const void* bytes, std::size_t size);
  void Update(const TKSecret& bytes) { Update(bytes.Data(), bytes.Size()); }
  TKSecret Final();
  std::size_t Size() const { return size_; }

 private:
  struct TKState;
  std::unique_ptr<TKState> state_;
  std::size_t size_;
};

// The digest of one run of bytes.
TKSecret Digest(TKDigestKind kind, const void* bytes, std::size_t size);

// HMAC with a digest of kind, taken in pieces.
class TKHmac {
 public:
  TKHmac(TKDigestKind kind, const TKSecret& key);
  TKHmac(const TKHmac&) = delete;
  TKHmac& operator=(const TKHmac&) = delete;
  ~TKHmac();

  void Update(const void* bytes, std::size_t size);
  TKSecret Final();

 private:
  struct TKState;
  std::unique_ptr<TKState> state_;
};

// AES-256-CBC encryption. With padding the output ends with PKCS #7 padding (1 to 16
// bytes, each holding their count); without it the input must fill whole blocks.
class TKAesCbcEncryptor {
 public:
  static constexpr std::size_t kBlockSize = 16;
  static constexpr std::size_t kKeySize = 32;

  TKAesCbcEncryptor(const TKSecret& key, const uint8_t* iv, bool padding);
  TKAesCbcEncryptor(const TKAesCbcEncryptor&) = delete;
  TKAesCbcEncryptor& operator=(const TKAesCbcEncryptor&) = delete;
  ~TKAesCbcEncryptor();

  // Encrypts size bytes into out, which holds size + kBlockSize bytes; returns the bytes
  // put out.
  std::size_t Update(const void* in, std::size_t size, void* out);
  // Ends the message (padding it when asked); out holds kBlockSize bytes.
  std::size_t Final(void* out);
  // Starts a new message with the same key and another IV.
  void Restart(const uint8_t* iv);

 private:
  struct TKState;
  std::unique_ptr<TKState> state_;
};

// AES-256-CBC decryption of whole blocks without padding (to read a segment back).
void AesCbcDecryptBlocks(const TKSecret& key, const uint8_t* iv, const void* in, std::size_t size,
                         void* out);

// AES-256-CBC of whole blocks without padding, in one call.
TKSecret AesCbcEncryptBlocks(const TKSecret& key, const uint8_t* iv, const void* in,
                             std::size_t size);

// PBKDF2 with HMAC-SHA1 (the key derivation of encrypted ODF packages).
TKSecret Pbkdf2HmacSha1(const TKSecret& password, const uint8_t* salt, std::size_t saltSize,
                        int32_t iterations, std::size_t keySize);

// Base64 (RFC 4648, with padding, no line breaks).
std::string Base64(const void* bytes, std::size_t size);
inline std::string Base64(const TKSecret& bytes) {
  return Base64(bytes.Data(), bytes.Size());
}

// A password as the formats encode it: its UTF-8 bytes checked, or UTF-16LE (without a
// terminator). Text that is not UTF-8 raises EKelvaneError (without the password).
TKSecret PasswordUtf8(std::string_view password);
TKSecret PasswordUtf16LE(std::string_view password);

}  // namespace kelvane::crypto
