// OpenSSL behind the cipher interface: every context is freed and every secret wiped on
// each path.
#include "kelvane/crypto/detail/cipher.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <utility>

#include "kelvane/toolkit/errors.h"

namespace kelvane::crypto {

namespace {

[[noreturn]] void ThrowCryptoError(const char* what) {
  throw EKelvaneError(std::string("encryption failed: ") + what);
}

// A static inside a function is built on first use, so callers that run during the start-up of
// other translation units still find a constructed mutex.
std::mutex& RandomMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<bool(void*, std::size_t)>& RandomSource() {
  static std::function<bool(void*, std::size_t)> source;
  return source;
}

const EVP_MD* DigestOf(TKDigestKind kind) {
  switch (kind) {
    case kSha1:
      return EVP_sha1();
    case kSha256:
      return EVP_sha256();
    case kSha512:
      return EVP_sha512();
  }
  // Reached only by a value outside the enumerators. DigestName falls back to the same algorithm,
  // and the two must stay in step.
  return EVP_sha512();
}

const char* DigestName(TKDigestKind kind) {
  switch (kind) {
    case kSha1:
      return "SHA1";
    case kSha256:
      return "SHA256";
    case kSha512:
      return "SHA512";
  }
  return "SHA512";
}

// The OpenSSL calls that use this take an int length. A larger size_t would turn negative or be
// cut short in the cast, so it raises instead.
int CheckedLength(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) ThrowCryptoError("a piece too large");
  return static_cast<int>(size);
}

// Decodes UTF-8 one code point at a time; false for bytes that are not UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included).
bool NextCodePoint(std::string_view text, std::size_t& at, char32_t& point) {
  // The caller must make sure that at is inside the text, since this byte is read without a check.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 decodes
  // to 0, which is below 0x80 and is refused.
  char32_t minimum = 0;
  if (lead < 0x80) {
    point = lead;
    ++at;
    return true;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
    minimum = 0x10000;
  } else {
    return false;
  }
  // Written as a subtraction because at never exceeds the size here. A sequence cut off by the end
  // of the text is refused before its bytes are read.
  if (text.size() - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    point = (point << 6) | (next & 0x3F);
  }
  if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
  // The position moves only once the whole sequence has passed, so a failed call leaves it at the
  // offending lead byte.
  at += length;
  return true;
}

[[noreturn]] void ThrowNotUtf8() {
  throw EKelvaneError("the password is not valid UTF-8");
}

}  // namespace

// The buffer starts zeroed. A size of 0 still allocates one byte, so the pointer is not null even
// for an empty secret.
TKSecret::TKSecret(std::size_t size)
    : bytes_(std::make_unique<uint8_t[]>(size == 0 ? 1 : size)), size_(size) {}

TKSecret::TKSecret(const void* bytes, std::size_t size) : TKSecret(size) {
  if (size > 0) std::memcpy(bytes_.get(), bytes, size);
}

// The source is left with no buffer and size 0, so its own destructor finds nothing to wipe.
TKSecret::TKSecret(TKSecret&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

TKSecret& TKSecret::operator=(TKSecret&& other) noexcept {
  if (this != &other) {
    // The old bytes must be wiped before the pointer is replaced, because the unique_ptr frees its
    // buffer without clearing it.
    Wipe();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

TKSecret::~TKSecret() {
  Wipe();
}

void TKSecret::Wipe() {
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about to
  // be freed. The null test covers a secret that has been moved from.
  if (bytes_) OPENSSL_cleanse(bytes_.get(), size_);
}

TKSecret TKSecret::Prefix(std::size_t size) const {
  // A request longer than the secret yields the whole secret, without padding. The result owns its
  // own copy.
  return TKSecret(bytes_.get(), size < size_ ? size : size_);
}

void RandomBytes(void* out, std::size_t size) {
  std::function<bool(void*, std::size_t)> source;
  {
    // The source is copied under the lock but called after the lock is released, so a slow source
    // does not block other threads and one that calls SetRandomSourceForTest does not deadlock.
    const std::lock_guard<std::mutex> lock(RandomMutex());
    source = RandomSource();
  }
  const bool ok = source
                      ? source(out, size)
                      : RAND_priv_bytes(static_cast<unsigned char*>(out), CheckedLength(size)) == 1;
  if (!ok) {
    // A failed source may have filled part of the buffer, so all of it is cleared before the error
    // leaves.
    OPENSSL_cleanse(out, size);
    throw EKelvaneError("cannot get random bytes from the system's generator");
  }
}

TKSecret RandomSecret(std::size_t size) {
  TKSecret secret(size);
  RandomBytes(secret.Data(), size);
  return secret;
}

// An empty function puts RandomBytes back on the OpenSSL generator. The source is shared by the
// whole process, so it also affects other threads.
void SetRandomSourceForTest(std::function<bool(void* out, std::size_t size)> source) {
  const std::lock_guard<std::mutex> lock(RandomMutex());
  RandomSource() = std::move(source);
}

struct TKDigest::TKState {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const EVP_MD* digest = nullptr;
  // The state is a complete member before the TKDigest constructor body runs, so the context is
  // freed even when that body throws.
  ~TKState() { EVP_MD_CTX_free(context); }
};

TKDigest::TKDigest(TKDigestKind kind)
    : state_(std::make_unique<TKState>()),
      size_(static_cast<std::size_t>(EVP_MD_get_size(DigestOf(kind)))) {
  state_->digest = DigestOf(kind);
  if (state_->context == nullptr ||
      EVP_DigestInit_ex2(state_->context, state_->digest, nullptr) != 1)
    ThrowCryptoError("digest");
}

TKDigest::~TKDigest() = default;

void TKDigest::Update(const void* bytes, std::size_t size) {
  if (EVP_DigestUpdate(state_->context, bytes, size) != 1) ThrowCryptoError("digest");
}

// Starts the next message with the same algorithm after the result is taken, so Update may follow
// at once. PasswordHash depends on this in each of its rounds.
TKSecret TKDigest::Final() {
  TKSecret result(size_);
  if (EVP_DigestFinal_ex(state_->context, result.Data(), nullptr) != 1 ||
      EVP_DigestInit_ex2(state_->context, state_->digest, nullptr) != 1)
    ThrowCryptoError("digest");
  return result;
}

TKSecret Digest(TKDigestKind kind, const void* bytes, std::size_t size) {
  TKDigest digest(kind);
  digest.Update(bytes, size);
  return digest.Final();
}

struct TKHmac::TKState {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* context = nullptr;
  std::size_t size = 0;
  ~TKState() {
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
  }
};

TKHmac::TKHmac(TKDigestKind kind, const TKSecret& key) : state_(std::make_unique<TKState>()) {
  if (state_->mac == nullptr) ThrowCryptoError("HMAC");
  state_->context = EVP_MAC_CTX_new(state_->mac);
  // OSSL_PARAM takes a pointer to writable characters and does not copy them, so the name is a
  // local string that lives until EVP_MAC_init has read it. The length 0 below tells OpenSSL to
  // measure the string itself.
  std::string name = DigestName(kind);
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, name.data(), 0),
      OSSL_PARAM_construct_end()};
  if (state_->context == nullptr ||
      EVP_MAC_init(state_->context, key.Data(), key.Size(), params) != 1)
    ThrowCryptoError("HMAC");
  // The size depends on the digest, so it can only be asked for after the init above has set one.
  state_->size = EVP_MAC_CTX_get_mac_size(state_->context);
}

TKHmac::~TKHmac() = default;

void TKHmac::Update(const void* bytes, std::size_t size) {
  if (EVP_MAC_update(state_->context, static_cast<const unsigned char*>(bytes), size) != 1)
    ThrowCryptoError("HMAC");
}

// Unlike TKDigest::Final, this does not start a new message, so one object serves one message.
TKSecret TKHmac::Final() {
  TKSecret result(state_->size);
  std::size_t written = 0;
  if (EVP_MAC_final(state_->context, result.Data(), &written, result.Size()) != 1 ||
      written != result.Size())
    ThrowCryptoError("HMAC");
  return result;
}

struct TKAesCbcEncryptor::TKState {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  ~TKState() { EVP_CIPHER_CTX_free(context); }  // also wipes the key schedule
};

TKAesCbcEncryptor::TKAesCbcEncryptor(const TKSecret& key, const uint8_t* iv, bool padding)
    : state_(std::make_unique<TKState>()) {
  // OpenSSL gets only a pointer to the key and reads 32 bytes for AES-256, so a shorter key would
  // be read past its end.
  if (key.Size() != kKeySize) ThrowCryptoError("an AES-256 key of another size");
  if (state_->context == nullptr ||
      EVP_EncryptInit_ex(state_->context, EVP_aes_256_cbc(), nullptr, key.Data(), iv) != 1 ||
      EVP_CIPHER_CTX_set_padding(state_->context, padding ? 1 : 0) != 1)
    ThrowCryptoError("AES");
}

TKAesCbcEncryptor::~TKAesCbcEncryptor() = default;

// Only whole blocks come out and the remainder waits inside the context: 20 bytes in give 16 out
// and 4 held, and 12 more then release another 16. The output can therefore be larger than this
// call's input, by up to 15 bytes.
std::size_t TKAesCbcEncryptor::Update(const void* in, std::size_t size, void* out) {
  int written = 0;
  if (EVP_EncryptUpdate(state_->context, static_cast<unsigned char*>(out), &written,
                        static_cast<const unsigned char*>(in), CheckedLength(size)) != 1)
    ThrowCryptoError("AES");
  return static_cast<std::size_t>(written);
}

// With padding on, this writes one last block, so out needs 16 free bytes. With padding off it
// writes nothing and raises if part of a block is still held.
std::size_t TKAesCbcEncryptor::Final(void* out) {
  int written = 0;
  if (EVP_EncryptFinal_ex(state_->context, static_cast<unsigned char*>(out), &written) != 1)
    ThrowCryptoError("AES (a message that does not fill its blocks)");
  return static_cast<std::size_t>(written);
}

// The null cipher and key keep those already set, so a new message begins with just another IV and
// the key need not be supplied again.
void TKAesCbcEncryptor::Restart(const uint8_t* iv) {
  if (EVP_EncryptInit_ex(state_->context, nullptr, nullptr, nullptr, iv) != 1)
    ThrowCryptoError("AES");
}

void AesCbcDecryptBlocks(const TKSecret& key, const uint8_t* iv, const void* in, std::size_t size,
                         void* out) {
  if (key.Size() != TKAesCbcEncryptor::kKeySize || size % TKAesCbcEncryptor::kBlockSize != 0)
    ThrowCryptoError("AES");
  // The local struct frees the context on the throwing paths as well as on the normal one.
  struct TKContext {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ~TKContext() { EVP_CIPHER_CTX_free(context); }
  } state;
  int written = 0;
  // No final call is needed: without padding, the update holds back no whole block, and the size
  // was checked above to be a multiple of the block size. The caller's buffer must hold size
  // bytes.
  if (state.context == nullptr ||
      EVP_DecryptInit_ex(state.context, EVP_aes_256_cbc(), nullptr, key.Data(), iv) != 1 ||
      EVP_CIPHER_CTX_set_padding(state.context, 0) != 1 ||
      EVP_DecryptUpdate(state.context, static_cast<unsigned char*>(out), &written,
                        static_cast<const unsigned char*>(in), CheckedLength(size)) != 1)
    ThrowCryptoError("AES");
}

TKSecret AesCbcEncryptBlocks(const TKSecret& key, const uint8_t* iv, const void* in,
                             std::size_t size) {
  // Padding is off, so the input must fill its blocks exactly, or Final raises.
  TKAesCbcEncryptor encryptor(key, iv, false);
  // The spare block leaves room beyond the expected output. For 64 bytes in, the buffer has 80, 64
  // are written, and Prefix drops the rest.
  TKSecret out(size + TKAesCbcEncryptor::kBlockSize);
  std::size_t written = encryptor.Update(in, size, out.Data());
  written += encryptor.Final(out.Data() + written);
  return out.Prefix(written);
}

TKSecret Pbkdf2HmacSha1(const TKSecret& password, const uint8_t* salt, std::size_t saltSize,
                        int32_t iterations, std::size_t keySize) {
  // PBKDF2 builds the key from 20-byte SHA-1 blocks and runs all the iterations for each of them,
  // so a 32-byte key costs two full runs.
  TKSecret key(keySize);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.Data()),
                        CheckedLength(password.Size()), salt, CheckedLength(saltSize), iterations,
                        EVP_sha1(), CheckedLength(keySize), key.Data()) != 1)
    ThrowCryptoError("PBKDF2");
  return key;
}

std::string Base64(const void* bytes, std::size_t size) {
  // EVP_EncodeBlock also writes a closing zero byte, hence the extra character, which the resize
  // below removes. For 64 bytes, 89 are reserved and 88 kept.
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                      static_cast<const unsigned char*>(bytes), CheckedLength(size));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

// Decodes only to validate: the code points are dropped and the original bytes are copied
// unchanged. An empty password passes and gives an empty secret.
TKSecret PasswordUtf8(std::string_view password) {
  std::size_t at = 0;
  char32_t point = 0;
  while (at < password.size())
    if (!NextCodePoint(password, at, point)) ThrowNotUtf8();
  return TKSecret(password.data(), password.size());
}

TKSecret PasswordUtf16LE(std::string_view password) {
  // At most two UTF-16 units, four bytes, for each byte of UTF-8.
  TKSecret units(password.size() * 4);
  std::size_t size = 0;
  // Puts the low byte first, which makes the output little-endian.
  const auto put = [&](char32_t unit) {
    units.Data()[size++] = static_cast<uint8_t>(unit & 0xFF);
    units.Data()[size++] = static_cast<uint8_t>(unit >> 8);
  };
  std::size_t at = 0;
  char32_t point = 0;
  while (at < password.size()) {
    if (!NextCodePoint(password, at, point)) ThrowNotUtf8();
    if (point < 0x10000) {
      put(point);
    } else {
      // A code point past U+FFFF becomes a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
      // give 0xD83D and whose lower ten bits give 0xDE00.
      point -= 0x10000;
      put(0xD800 + (point >> 10));
      put(0xDC00 + (point & 0x3FF));
    }
  }
  // Neither a byte order mark nor a closing zero is added. The oversized buffer is wiped when it
  // goes out of scope.
  return units.Prefix(size);
}

}  // namespace kelvane::crypto
