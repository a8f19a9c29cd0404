// META-INF/manifest.xml.
#include <array>
#include <string>

#include "kelvane/ods/detail/odsencryption.h"
#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/detail/odsplan.h"
#include "kelvane/ods/ods.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

// One fixed member of the package. The table serves both ODSMemberName and ODSPackagePlan, so the
// names used for writing and the names listed come from one place.
struct TKMemberEntry {
  TKODSMember member;
  const char* name;
  const char* mediaType;
};

// In the manifest's order; readers refuse a package that lacks a listed entry.
constexpr std::array<TKMemberEntry, 4> kMembers = {{
    {TKODSMember::Meta, "meta.xml", "text/xml"},
    {TKODSMember::Settings, "settings.xml", "text/xml"},
    {TKODSMember::Content, "content.xml", "text/xml"},
    {TKODSMember::Styles, "styles.xml", "text/xml"},
}};

// The checksum covers only the head of a member, hashed with SHA-256. This name and the code that
// computes the digest have to change together.
const std::string kChecksumType = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k";
const std::string kCipher = "http://www.w3.org/2001/04/xmlenc#aes256-cbc";
const std::string kStartKeyDigest = "http://www.w3.org/2000/09/xmldsig#sha256";
// In bytes: 32 * 8 gives the 256 bits the cipher needs. It is stated for both the start key and
// the derived key.
const std::string kKeySize = "32";

// How an encrypted member was encrypted, inside its file entry.
void WriteEncryptionData(TKElementWriter& out, const ods::TKMemberEncryption& member) {
  // Describes what a reader repeats to decrypt: hash the password into a start key, stretch that
  // with PBKDF2 using the salt and iteration count, decrypt with the initialisation vector, and
  // compare the checksum. Checksum, vector and salt go out as the text they hold, so the caller
  // must have encoded them.
  out.Start("manifest:encryption-data",
            {{"manifest:checksum-type", kChecksumType}, {"manifest:checksum", member.checksum}},
            kBlock);
  out.Empty("manifest:algorithm",
            {{"manifest:algorithm-name", kCipher}, {"manifest:initialisation-vector", member.iv}},
            kOnNewLine);
  out.Empty(
      "manifest:start-key-generation",
      {{"manifest:start-key-generation-name", kStartKeyDigest}, {"manifest:key-size", kKeySize}},
      kOnNewLine);
  out.Empty("manifest:key-derivation",
            {{"manifest:key-derivation-name", "PBKDF2"},
             {"manifest:key-size", kKeySize},
             {"manifest:iteration-count", detail::DecimalText(member.iterations)},
             {"manifest:salt", member.salt}},
            kOnNewLine);
  out.End();
}

void WriteManifestEntries(TKElementWriter& out, const detail::TKPackagePlan& plan,
                          const std::vector<ods::TKMemberEncryption>& encrypted) {
  // The entry for "/" stands for the package itself and carries the document's media type.
  out.Empty("manifest:file-entry",
            {{"manifest:media-type", kODSMimeType},
             {"manifest:version", "1.2"},
             {"manifest:full-path", "/"}},
            kOnNewLine);
  for (const detail::TKPackagePlan::TKPart& part : plan.Parts()) {
    const ods::TKMemberEncryption* member = nullptr;
    // Matched by full path, so the names in both lists must be spelled alike. With an empty list
    // every part takes the plain branch below.
    for (const ods::TKMemberEncryption& candidate : encrypted)
      if (candidate.fullPath == part.name) member = &candidate;
    if (member == nullptr) {
      out.Empty("manifest:file-entry",
                {{"manifest:media-type", part.mediaType}, {"manifest:full-path", part.name}},
                kOnNewLine | kVerbatim);
      continue;
    }
    // The ZIP entry of an encrypted member describes the encrypted bytes, so the manifest has to
    // give the original size.
    out.Start("manifest:file-entry",
              {{"manifest:media-type", part.mediaType},
               {"manifest:full-path", part.name},
               {"manifest:size", detail::DecimalText(static_cast<int64_t>(member->size))}},
              kBlock);
    WriteEncryptionData(out, *member);
    out.End();
  }
}

}  // namespace

// A member that is not in the table gives an empty string, not null.
const char* ODSMemberName(TKODSMember member) {
  for (const TKMemberEntry& entry : kMembers)
    if (entry.member == member) return entry.name;
  return "";
}

// Holds just the four fixed members, in manifest order. A save with drawings adds their parts to
// the returned plan before it writes the manifest.
detail::TKPackagePlan ODSPackagePlan() {
  detail::TKPackagePlan plan;
  for (const TKMemberEntry& entry : kMembers)
    plan.AddPart(entry.name, entry.mediaType);
  return plan;
}

// For a package of the four fixed members alone.
int32_t WriteODSManifest(TStream* stream, const TTextConverter& textConverter,
                         const std::string& codePageName, const std::string& bom) {
  return WriteODSManifest(stream, ODSPackagePlan(), textConverter, codePageName, bom);
}

int32_t WriteODSManifest(TStream* stream, const detail::TKPackagePlan& plan,
                         const TTextConverter& textConverter, const std::string& codePageName,
                         const std::string& bom) {
  // The empty list at the end means that no member is encrypted.
  return ods::WriteManifest(stream, plan, textConverter, codePageName, bom, {});
}

int32_t ods::WriteManifest(TStream* stream, const detail::TKPackagePlan& plan,
                           const TTextConverter& textConverter, const std::string& codePageName,
                           const std::string& bom,
                           const std::vector<TKMemberEncryption>& encrypted) {
  TKsspXMLWriter writer;
  // Returns 2 if the member cannot be started; 0 means the manifest was written.
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKElementWriter out(writer);
  out.Start("manifest:manifest",
            {{"xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
             {"manifest:version", "1.2"}},
            kBlock);
  WriteManifestEntries(out, plan, encrypted);
  // The root element is still open here; no End is called for it, and Finish completes the
  // document.
  writer.Finish();
  return 0;
}

}  // namespace kelvane
