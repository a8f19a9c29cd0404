// META-INF/manifest.xml.
#include <array>
#include <string>

#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/detail/odsplan.h"
#include "kelvane/ods/ods.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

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

void WriteManifestEntries(TKElementWriter& out, const detail::TKPackagePlan& plan) {
  out.Empty("manifest:file-entry",
            {{"manifest:media-type", kODSMimeType},
             {"manifest:version", "1.2"},
             {"manifest:full-path", "/"}},
            kOnNewLine);
  for (const detail::TKPackagePlan::TKPart& part : plan.Parts())
    out.Empty("manifest:file-entry",
              {{"manifest:media-type", part.mediaType}, {"manifest:full-path", part.name}},
              kOnNewLine | kVerbatim);
}

}  // namespace

const char* ODSMemberName(TKODSMember member) {
  for (const TKMemberEntry& entry : kMembers)
    if (entry.member == member) return entry.name;
  return "";
}

detail::TKPackagePlan ODSPackagePlan() {
  detail::TKPackagePlan plan;
  for (const TKMemberEntry& entry : kMembers)
    plan.AddPart(entry.name, entry.mediaType);
  return plan;
}

int32_t WriteODSManifest(TStream* stream, const TTextConverter& textConverter,
                         const std::string& codePageName, const std::string& bom) {
  return WriteODSManifest(stream, ODSPackagePlan(), textConverter, codePageName, bom);
}

int32_t WriteODSManifest(TStream* stream, const detail::TKPackagePlan& plan,
                         const TTextConverter& textConverter, const std::string& codePageName,
                         const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKElementWriter out(writer);
  out.Start("manifest:manifest",
            {{"xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
             {"manifest:version", "1.2"}},
            kBlock);
  WriteManifestEntries(out, plan);
  writer.Finish();
  return 0;
}

}  // namespace kelvane
