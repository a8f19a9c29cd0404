// The primitives against published test vectors, and the encodings of passwords.
#include <gtest/gtest.h>

#include <string>

#include "kelvane/crypto/detail/agile.h"
#include "kelvane/crypto/detail/cipher.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane::crypto {
namespace {

// Checks the crypto primitives byte for byte, with keys, data and results written as lowercase hex
// so that a mismatch prints readably. FromHex turns a vector's text into bytes, the primitive
// under test runs on them, and Hex turns the result back for comparison. The random source is the
// one piece of state shared between steps: the test that makes it fail has to put it back before
// anything else draws random bytes.
std::string Hex(const uint8_t* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    // The high half comes first: 0x4b gives "4" (0x4b >> 4) and then "b" (0x4b & 15 is 11).
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::string Hex(const TKSecret& secret) {
  return Hex(secret.Data(), secret.Size());
}

TKSecret FromHex(const std::string& hex) {
  // Two digits make one byte, so the text needs an even length; the division would drop an odd
  // last digit.
  TKSecret bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.Size(); ++i)
    bytes.Data()[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return bytes;
}

TEST(CipherTest, PrimitivesGiveThePublishedVectors) {
  // PBKDF2-HMAC-SHA1 (RFC 6070), HMAC-SHA-512 (RFC 4231 case 2), AES-256-CBC (SP 800-38A
  // F.2.5, first block), SHA-256 of "abc".
  const TKSecret password("password", 8);
  const std::string salt = "salt";
  EXPECT_EQ(Hex(Pbkdf2HmacSha1(password, reinterpret_cast<const uint8_t*>(salt.data()), salt.size(),
                               4096, 20)),
            "4b007901b765489abead49d926f721d065a429c1");

  TKHmac hmac(kSha512, TKSecret("Jefe", 4));
  const std::string data = "what do ya want for nothing?";
  // Fed in pieces of 10 and 18 bytes, so the vector also shows that the state carries over from
  // one Update to the next.
  hmac.Update(data.data(), 10);
  hmac.Update(data.data() + 10, data.size() - 10);
  EXPECT_EQ(Hex(hmac.Final()),
            "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
            "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");

  const TKSecret key = FromHex("603e01f07fb708a8cd9928c3910cfcdb4f14896a908d0f7920f142acd9071d5f");
  const TKSecret iv = FromHex("009e604a6e419cd6a010ed980eea3d8a");
  const TKSecret plain = FromHex("6bab9f191f9d36096ec4b868c9800f92");
  // One whole block and no padding: 16 bytes in, 16 bytes out.
  const TKSecret encrypted = AesCbcEncryptBlocks(key, iv.Data(), plain.Data(), plain.Size());
  EXPECT_EQ(Hex(encrypted), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
  TKSecret decrypted(16);
  AesCbcDecryptBlocks(key, iv.Data(), encrypted.Data(), 16, decrypted.Data());
  EXPECT_EQ(Hex(decrypted), Hex(plain));

  EXPECT_EQ(Hex(Digest(kSha256, "abc", 3)),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CipherTest, PaddingAlwaysAddsOneToSixteenBytes) {
  const TKSecret key(std::string(32, 'k').data(), 32);
  const uint8_t iv[16] = {};
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 4096u}) {
    TKAesCbcEncryptor encryptor(key, iv, true);
    const std::string plain(size, 'x');
    // Room for the largest padding, one whole block beyond the text.
    std::string out(size + 16, '\0');
    std::size_t written = encryptor.Update(plain.data(), size, out.data());
    // Final writes behind what Update has produced, so its count has to be added before the total
    // is compared.
    written += encryptor.Final(out.data() + written);
    // 15 bytes fill up to 16, while 16 bytes grow to 32, because a full last block still gets a
    // block of padding.
    EXPECT_EQ(written, (size / 16 + 1) * 16) << size;
    TKSecret back(written);
    AesCbcDecryptBlocks(key, iv, out.data(), written, back.Data());
    // The last byte tells how many bytes were added: 17 bytes are written as 32, the last byte is
    // 15, and 32 - 15 gives 17 again.
    const uint8_t pad = back.Data()[written - 1];
    EXPECT_EQ(written - pad, size) << size;
  }
}

TEST(CipherTest, PasswordsAreEncodedAsTheFormatsSay) {
  struct Case {
    std::string utf8;
    std::string utf16Hex;
  };
  const Case cases[] = {
      {"", ""},
      {"Ab1", "410062003100"},
      {"\xC3\xA9", "e900"},              // U+00E9
      {"\xE2\x82\xAC", "ac20"},          // U+20AC
      {"\xF0\x9F\x98\x80", "3dd800de"},  // U+1F600, a surrogate pair
  };
  for (const Case& c : cases) {
    // Each 16-bit unit is stored low byte first: U+20AC becomes ac 20, and U+1F600 is the pair
    // D83D DE00, stored as 3d d8 00 de.
    EXPECT_EQ(Hex(PasswordUtf16LE(c.utf8)), c.utf16Hex) << c.utf8;
    // Valid UTF-8 has to come out unchanged, byte for byte.
    EXPECT_EQ(Hex(PasswordUtf8(c.utf8)),
              Hex(reinterpret_cast<const uint8_t*>(c.utf8.data()), c.utf8.size()));
  }
  // Not UTF-8: a lone continuation byte, an overlong form, a surrogate, a cut sequence. The
  // message never repeats the password.
  for (const std::string bad : {"se\x80"
                                "cret",
                                "\xC0\xAF", "\xED\xA0\x80", "ab\xE2\x82"}) {
    try {
      PasswordUtf16LE(bad);
      ADD_FAILURE() << "accepted";
    } catch (const EKelvaneError& error) {
      EXPECT_EQ(std::string(error.what()), "the password is not valid UTF-8");
    }
    EXPECT_THROW(PasswordUtf8(bad), EKelvaneError);
  }
}

TEST(CipherTest, AFailingGeneratorIsAnError) {
  SetRandomSourceForTest([](void*, std::size_t) { return false; });
  uint8_t bytes[16];
  EXPECT_THROW(RandomBytes(bytes, sizeof bytes), EKelvaneError);
  // An empty function brings the normal source back. Without this the next call would throw too.
  SetRandomSourceForTest({});
  RandomBytes(bytes, sizeof bytes);
  // Two sets of keys never share salts or keys.
  const TKAgileKeys a = MakeAgileKeys("pw", 1);
  const TKAgileKeys b = MakeAgileKeys("pw", 1);
  // Both calls get the same arguments, so a difference can come only from the random bytes.
  EXPECT_NE(Hex(a.keyDataSalt.data(), 16), Hex(b.keyDataSalt.data(), 16));
  EXPECT_NE(Hex(a.passwordSalt.data(), 16), Hex(b.passwordSalt.data(), 16));
  EXPECT_NE(Hex(a.packageKey), Hex(b.packageKey));
  EXPECT_NE(Hex(a.encryptedKeyValue), Hex(b.encryptedKeyValue));
}

}  // namespace
}  // namespace kelvane::crypto
