// META-INF/manifest.xml.
#include <array>
#include <string>

#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/ods.h"

namespace kelvane {

namespace {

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

void WriteManifestEntries(TKsspXMLWriter& writer) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("manifest:media-type", "application/vnd.oasis.opendocument.spreadsheet", false);
  attrs.Add("manifest:version", "1.2", false);
  attrs.Add("manifest:full-path", "/", false);
  writer.WriteEmptyTag("manifest:file-entry", true, true);
  attrs.Clear();
  for (const TKManifestEntry& entry : kEntries) {
    attrs.Add("manifest:media-type", entry.mediaType, false);
    attrs.Add("manifest:full-path", entry.fullPath, false);
    writer.WriteEmptyTag("manifest:file-entry", true, false);
    attrs.Clear();
  }
}

}  // namespace

int32_t WriteODSManifest(TStream* stream, const TTextConverter& textConverter,
                         const std::string& codePageName, const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", false);
  attrs.Add("manifest:version", "1.2", false);
  writer.WriteStartTag("manifest:manifest", true, true, true);
  attrs.Clear();
  WriteManifestEntries(writer);
  writer.Finish();
  return 0;
}

}  // namespace kelvane
