// META-INF/manifest.xml.
#include <array>
#include <string>

#include "kelvane/ods/detail/odsdrawing.h"
#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/ods.h"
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

void WriteManifestEntries(TKElementWriter& out,
                          const std::vector<TKODSManifestEntry>& drawingEntries) {
  out.Empty("manifest:file-entry",
            {{"manifest:media-type", "application/vnd.oasis.opendocument.spreadsheet"},
             {"manifest:version", "1.2"},
             {"manifest:full-path", "/"}},
            kOnNewLine);
  for (const TKManifestEntry& entry : kEntries)
    out.Empty("manifest:file-entry",
              {{"manifest:media-type", entry.mediaType}, {"manifest:full-path", entry.fullPath}},
              kOnNewLine | kVerbatim);
  for (const TKODSManifestEntry& entry : drawingEntries)
    out.Empty("manifest:file-entry",
              {{"manifest:media-type", entry.mediaType},
               {"manifest:version", "1.2", entry.versioned},
               {"manifest:full-path", entry.fullPath}},
              kOnNewLine);
}

void WriteManifest(TStream* stream, const TTextConverter& textConverter,
                   const std::string& codePageName, const std::string& bom,
                   const std::vector<TKODSManifestEntry>& drawingEntries) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return;
  TKElementWriter out(writer);
  out.Start("manifest:manifest",
            {{"xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
             {"manifest:version", "1.2"}},
            kBlock);
  WriteManifestEntries(out, drawingEntries);
  writer.Finish();
}

}  // namespace

int32_t WriteODSManifest(TStream* stream, const TTextConverter& textConverter,
                         const std::string& codePageName, const std::string& bom) {
  if (stream == nullptr) return 2;
  WriteManifest(stream, textConverter, codePageName, bom, {});
  return 0;
}

void WriteODSManifestWithDrawings(TStream* stream, const TTextConverter& textConverter,
                                  const std::string& codePageName, const std::string& bom,
                                  const savedetail::TKDrawingPlan& drawings) {
  WriteManifest(stream, textConverter, codePageName, bom, ODSDrawingManifestEntries(drawings));
}

}  // namespace kelvane
