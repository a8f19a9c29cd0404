// META-INF/manifest.xml.
#include <array>
#include <string>

#include "kelvane/ods/detail/odsencryption.h"
#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/ods.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

struct TKManifestEntry {
  const char* mediaType;
  const char* fullPath;
};

// Entries after the package root: exactly the members the package holds besides the
// manifest itself and the mimetype (readers refuse a package that lacks a listed entry).
constexpr std::array<TKManifestEntry, 4> kEntries = {{
    {"text/xml", "meta.xml"},
    {"text/xml", "settings.xml"},
    {"text/xml", "content.xml"},
    {"text/xml", "styles.xml"},
}};

const std::string kChecksumType = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k";
const std::string kCipher = "http://www.w3.org/2001/04/xmlenc#aes256-cbc";
const std::string kStartKeyDigest = "http://www.w3.org/2000/09/xmldsig#sha256";
const std::string kKeySize = "32";

// How an encrypted member was encrypted, inside its file entry.
void WriteEncryptionData(TKElementWriter& out, const ods::TKMemberEncryption& member) {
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

void WriteManifestEntries(TKElementWriter& out,
                          const std::vector<ods::TKMemberEncryption>& encrypted) {
  out.Empty("manifest:file-entry",
            {{"manifest:media-type", "application/vnd.oasis.opendocument.spreadsheet"},
             {"manifest:version", "1.2"},
             {"manifest:full-path", "/"}},
            kOnNewLine);
  for (const TKManifestEntry& entry : kEntries) {
    const ods::TKMemberEncryption* member = nullptr;
    for (const ods::TKMemberEncryption& candidate : encrypted)
      if (candidate.fullPath == entry.fullPath) member = &candidate;
    if (member == nullptr) {
      out.Empty("manifest:file-entry",
                {{"manifest:media-type", entry.mediaType}, {"manifest:full-path", entry.fullPath}},
                kOnNewLine | kVerbatim);
      continue;
    }
    out.Start("manifest:file-entry",
              {{"manifest:media-type", entry.mediaType},
               {"manifest:full-path", entry.fullPath},
               {"manifest:size", detail::DecimalText(static_cast<int64_t>(member->size))}},
              kBlock);
    WriteEncryptionData(out, *member);
    out.End();
  }
}

}  // namespace

int32_t WriteODSManifest(TStream* stream, const TTextConverter& textConverter,
                         const std::string& codePageName, const std::string& bom) {
  return ods::WriteManifest(stream, textConverter, codePageName, bom, {});
}

int32_t ods::WriteManifest(TStream* stream, const TTextConverter& textConverter,
                           const std::string& codePageName, const std::string& bom,
                           const std::vector<TKMemberEncryption>& encrypted) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKElementWriter out(writer);
  out.Start("manifest:manifest",
            {{"xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
             {"manifest:version", "1.2"}},
            kBlock);
  WriteManifestEntries(out, encrypted);
  writer.Finish();
  return 0;
}

}  // namespace kelvane
