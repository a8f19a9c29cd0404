// meta.xml and settings.xml.
#include <string>

#include "kelvane/ods/ods.h"
#include "kelvane/ods/odsframe.h"

namespace kelvane {

namespace {

void WriteMetaBody(const TKelvane& workbook, TKsspXMLWriter& writer) {
  writer.WriteStartTag("office:meta", true, true, true);
  const std::string created = ISODateTime(workbook.DocumentProperties().Created());
  writer.WriteElement("meta:creation-date", created, true, false, true);
  writer.WriteElement("dc:date", created, true, false, true);
  writer.WriteElement("meta:editing-cycles", "1", true, false, true);
  writer.WriteElement("meta:generator", "Kelvanelib/0.0.5$" + ODSBuildTag(), true, false, true);
  writer.WriteEndTag();
}

}  // namespace

int32_t WriteODSMeta(const TKelvane& workbook, TStream* stream, const TTextConverter& textConverter,
                     const std::string& codePageName, const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  AddODSNamespaces(writer.Attributes(), TKODSNamespaceSet::Meta);
  writer.WriteStartTag("office:document-meta", true, true, false);
  writer.Attributes().Clear();
  WriteMetaBody(workbook, writer);
  writer.Finish();
  return 0;
}

int32_t WriteODSSettings(const TKelvane& /*workbook*/, TStream* stream,
                         const TTextConverter& textConverter, const std::string& codePageName,
                         const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  AddODSNamespaces(writer.Attributes(), TKODSNamespaceSet::Settings);
  writer.WriteStartTag("office:document-settings", true, true, true);
  writer.Attributes().Clear();
  // Kept empty: no configuration item sets.
  writer.WriteStartTag("office:settings", true, true, true);
  writer.WriteEndTag();
  writer.Finish();
  return 0;
}

}  // namespace kelvane
