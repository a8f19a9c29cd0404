// The encrypted package: EncryptionInfo's description of the keys, the HMAC over the
// encrypted stream, and the compound file that holds both streams.
#include "kelvane/xlsx/detail/xlsxencryption.h"

#include <array>
#include <string>

#include "kelvane/crypto/detail/agile.h"
#include "kelvane/crypto/detail/compoundfile.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/detail/elements.h"
#include "kelvane/zip/detail/encryptedarchive.h"
#include "kelvane/zip/detail/package.h"

namespace kelvane::xlsx {

namespace {

using crypto::TKAgileKeys;
using crypto::TKSecret;
using detail::DecimalText;
using detail::kBlock;
using detail::kInline;
using detail::kOnNewLine;
using detail::TKElementWriter;

// EncryptionInfo starts with version 4.4 and the flags of agile encryption.
constexpr std::array<uint8_t, 8> kAgileVersion = {0x04, 0x00, 0x04, 0x00, 0x40, 0x00, 0x00, 0x00};

// Serves both as the uri that names the kind of key encryptor and as the namespace behind the p
// prefix of encryptedKey. The two have to stay the same text.
const std::string kPasswordUri = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

// Feeds what passes through to the HMAC.
class TKHmacStream : public TStream {
 public:
  // Keeps only a reference, so the HMAC must outlive the stream.
  explicit TKHmacStream(crypto::TKHmac& hmac) : hmac_(hmac) {}
  // Reports the full count as written although nothing is stored, so the caller goes on as with a
  // real stream.
  std::size_t Write(const void* buffer, std::size_t count) override {
    hmac_.Update(buffer, count);
    return count;
  }

 private:
  crypto::TKHmac& hmac_;
};

// The cipher's attributes, alike on keyData and on the password's encryptedKey.
void AddCipherAttributes(TKAttributes& attrs, const crypto::TKSalt& salt) {
  attrs.Add("saltSize", DecimalText(static_cast<int32_t>(crypto::kAgileSaltSize)), false);
  // The literals describe AES with 256-bit keys and its 16-byte block; the sizes are in bytes
  // except keyBits. They only describe what the crypto code does, so changing them here alone
  // would give a file that readers cannot decrypt.
  attrs.Add("blockSize", "16", false);
  attrs.Add("keyBits", "256", false);
  attrs.Add("hashSize", DecimalText(static_cast<int32_t>(crypto::kAgileHashSize)), false);
  attrs.Add("cipherAlgorithm", "AES", false);
  attrs.Add("cipherChaining", "ChainingModeCBC", false);
  attrs.Add("hashAlgorithm", "SHA512", false);
  attrs.Add("saltValue", crypto::Base64(salt.data(), salt.size()), false);
}

// This salt belongs to the package's data. The password has a salt of its own, written in
// WriteKeyEncryptors, and swapping the two makes the keys come out wrong.
void WriteKeyData(TKElementWriter& out, const TKAgileKeys& keys) {
  TKAttributes& attrs = out.NewList();
  AddCipherAttributes(attrs, keys.keyDataSalt);
  out.Empty("keyData", attrs, kOnNewLine);
}

// Holds what a reader needs to get from the password to the package key: the salt and spin count
// to derive keys from the password, the verifier's input and hash to tell whether the password is
// right, and the package key itself in encrypted form.
void WriteKeyEncryptors(TKElementWriter& out, const TKAgileKeys& keys) {
  out.Start("keyEncryptors", kBlock);
  out.Start("keyEncryptor", {{"uri", kPasswordUri}}, kBlock);
  TKAttributes& attrs = out.NewList();
  attrs.Add("spinCount", DecimalText(keys.spinCount), false);
  AddCipherAttributes(attrs, keys.passwordSalt);
  attrs.Add("encryptedVerifierHashInput", crypto::Base64(keys.encryptedVerifierHashInput), false);
  attrs.Add("encryptedVerifierHashValue", crypto::Base64(keys.encryptedVerifierHashValue), false);
  attrs.Add("encryptedKeyValue", crypto::Base64(keys.encryptedKeyValue), false);
  out.Empty("p:encryptedKey", attrs, kOnNewLine);
  out.End();
  out.End();
}

// The XML of EncryptionInfo, after its version and flags.
std::string EncryptionDescription(const TKAgileKeys& keys, const TKSecret& encryptedHmacValue) {
  // The XML is built in memory because it has to follow the version bytes within one stream of the
  // compound file.
  TMemoryStream stream;
  const std::string utf8 = "UTF-8";
  const TTextConverter none;
  const std::string noBom;
  TKsspXMLWriter writer;
  StartPart(writer, &stream, TKPartFormat{none, utf8, noBom});
  TKElementWriter out(writer);
  out.Start(
      "encryption",
      {{"xmlns", "http://schemas.microsoft.com/office/2006/encryption"}, {"xmlns:p", kPasswordUri}},
      kBlock);
  WriteKeyData(out, keys);
  // The schema puts dataIntegrity between keyData and keyEncryptors. The HMAC's value arrives as a
  // separate argument because it is known only once the package has been encrypted, whereas the
  // HMAC's key is among the keys from the start.
  out.Empty("dataIntegrity",
            {{"encryptedHmacKey", crypto::Base64(keys.encryptedHmacKey)},
             {"encryptedHmacValue", crypto::Base64(encryptedHmacValue)}},
            kOnNewLine);
  WriteKeyEncryptors(out, keys);
  out.End();
  // The writer has to finish before the bytes are read, so that the text is complete.
  writer.Finish();
  return std::string(stream.Bytes());
}

// The data spaces that tell a reader the package is transformed by encryption: little
// endian integers and texts as UTF-16 with their byte length before them, padded to 4 bytes.
class TKDataSpaceBytes {
 public:
  // Writes the lowest byte first whatever the machine's byte order: 8 becomes 08 00 00 00.
  TKDataSpaceBytes& Integer(uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  // Takes ASCII only, since each char is widened by a zero byte. The length before the text leaves
  // out the padding: "StrongEncryptionDataSpace" has 25 characters, so the length says 50 and two
  // zero bytes follow to reach 52.
  TKDataSpaceBytes& Text(const std::string& ascii) {
    Integer(static_cast<uint32_t>(2 * ascii.size()));
    for (const char c : ascii) {
      bytes_ += c;
      bytes_ += '\0';
    }
    if (ascii.size() % 2 != 0) bytes_.append(2, '\0');
    return *this;
  }
  // Reader, updater and writer version, 1.0 each.
  TKDataSpaceBytes& Versions() { return Integer(1).Integer(1).Integer(1); }
  // Moves the bytes out, so it comes last in a chain and the builder is not used afterwards.
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

const std::string kTransformId = "{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}";

// The streams refer to one another by name: the map leads from EncryptedPackage to the data space,
// its definition to the transform, and the transform's folder to Primary. A name changed in one
// place must change in the others.
void AddDataSpaces(crypto::TKCompoundFile& file) {
  // The literal is split after \x06 because a hex escape takes all hex digits that follow, and the
  // D and a of "DataSpaces" would be read as part of it.
  const std::string storage =
      "\x06"
      "DataSpaces/";
  file.AddStream(storage + "Version",
                 TKDataSpaceBytes().Text("Microsoft.Container.DataSpaces").Versions().Take());
  // The entry is built first because its length has to stand before it.
  std::string entry = TKDataSpaceBytes()
                          .Integer(1)  // one reference component: a stream
                          .Integer(0)
                          .Text("EncryptedPackage")
                          .Text("StrongEncryptionDataSpace")
                          .Take();
  // The entry's length counts its own four bytes. The entry holds 8 bytes of integers, 36 for the
  // first text and 56 for the second, so 100 bytes, and the length says 104.
  file.AddStream(storage + "DataSpaceMap",
                 TKDataSpaceBytes()
                         .Integer(8)  // the header's length
                         .Integer(1)
                         .Integer(static_cast<uint32_t>(4 + entry.size()))
                         .Take() +
                     entry);
  file.AddStream(storage + "DataSpaceInfo/StrongEncryptionDataSpace",
                 TKDataSpaceBytes().Integer(8).Integer(1).Text("StrongEncryptionTransform").Take());
  // The header's length covers three integers (itself, the type and the id's length prefix) and
  // the id's text. With an id of 38 characters that is 12 + 76 = 88; the transform's name comes
  // after it and is not counted.
  file.AddStream(storage +
                     "TransformInfo/StrongEncryptionTransform/\x06"
                     "Primary",
                 TKDataSpaceBytes()
                     .Integer(static_cast<uint32_t>(12 + 2 * kTransformId.size()))
                     .Integer(1)  // a transform by encryption
                     .Text(kTransformId)
                     .Text("Microsoft.Container.EncryptionTransform")
                     .Versions()
                     .Integer(0)  // no encryption name
                     .Integer(0)  // block size and cipher mode left to EncryptionInfo
                     .Integer(0)
                     .Integer(4)
                     .Take());
}

// Shifting gives the same bytes on any machine: 1000 becomes E8 03 and six zero bytes.
std::array<uint8_t, 8> LittleEndian64(uint64_t value) {
  std::array<uint8_t, 8> bytes{};
  for (int i = 0; i < 8; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

}  // namespace

// Both bounds are allowed. WriteEncryptedPackage does not call this itself, so a caller who wants
// bad settings refused before any work is done has to call it first.
void CheckEncryption(std::string_view password, int32_t spinCount) {
  if (spinCount < 1 || spinCount > crypto::kMaxSpinCount)
    throw EKelvaneError("the spin count " + DecimalText(spinCount) +
                        " is outside 1 to 10,000,000, what readers accept");
  // The converted password is dropped; the call matters only if it throws.
  crypto::PasswordUtf16LE(password);
}

void WriteEncryptedPackage(TKZipPackage& package, std::string_view password, int32_t spinCount,
                           TStream& out) {
  // One set of keys serves the archive, the HMAC and the description. A second call would not do,
  // as all three must agree.
  const TKAgileKeys keys = crypto::MakeAgileKeys(password, spinCount);
  TKEncryptedArchive archive(keys);
  package.Commit(archive);

  // EncryptedPackage: the plain size, then the segments; its HMAC goes into EncryptionInfo.
  const std::array<uint8_t, 8> size = LittleEndian64(archive.Size());
  // The HMAC covers the stream exactly as it is stored, so the eight size bytes go in before the
  // segments. The order must match the callback that writes EncryptedPackage below.
  crypto::TKHmac hmac(crypto::kSha512, keys.hmacKey);
  hmac.Update(size.data(), size.size());
  TKHmacStream hashing(hmac);
  // The first of two encrypting passes: this one only feeds the HMAC, whose value must be in
  // EncryptionInfo before the file is written. The second pass has to give the same bytes, or the
  // integrity check fails in the reader.
  archive.WriteEncrypted(hashing);
  const TKSecret encryptedHmacValue = crypto::EncryptHmacValue(keys, hmac.Final());

  std::string info(kAgileVersion.begin(), kAgileVersion.end());
  info += EncryptionDescription(keys, encryptedHmacValue);
  crypto::TKCompoundFile file;
  AddDataSpaces(file);
  file.AddStream("EncryptionInfo", std::move(info));
  // The size is declared up front, so the callback must write exactly that much: eight bytes and
  // the encrypted segments. It captures size and archive by reference, and both have to live until
  // file.Write returns.
  file.AddStream("EncryptedPackage", size.size() + archive.EncryptedSize(), [&](TStream& stream) {
    stream.WriteBuffer(size.data(), size.size());
    archive.WriteEncrypted(stream);
  });
  file.Write(out);
}

}  // namespace kelvane::xlsx
