// meta.xml and settings.xml.
#include <string>

#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/ods.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane {

namespace {

void WriteUserDefined(TKsspXMLWriter& writer, const char* name, const std::string& value) {
  if (value.empty()) return;
  writer.Attributes().Add("meta:name", name, false);
  writer.WriteElement("meta:user-defined", value, true, false, true);
  writer.Attributes().Clear();
}

void WriteMetaBody(const TKelvane& workbook, TKsspXMLWriter& writer) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  writer.WriteStartTag("office:meta", true, true, true);
  if (!properties.Author().empty())
    writer.WriteElement("meta:initial-creator", properties.Author(), true, false, true);
  const std::string created = ISODateTime(properties.Created());
  writer.WriteElement("meta:creation-date", created, true, false, true);
  writer.WriteElement("dc:date", created, true, false, true);
  if (!properties.LastAuthor().empty())
    writer.WriteElement("dc:creator", properties.LastAuthor(), true, false, true);
  writer.WriteElement("meta:editing-cycles", "1", true, false, true);
  writer.WriteElement("meta:generator", "Kelvanelib/0.0.5$" + ODSBuildTag(), true, false, true);
  WriteUserDefined(writer, "Company", properties.Company());
  WriteUserDefined(writer, "Version", properties.Version());
  writer.WriteEndTag();
}

// The colour as the settings' integer 0xRRGGBB.
int32_t SettingsColor(TGraphicsColor color) {
  return static_cast<int32_t>(std::stoul(ColorToHex(color), nullptr, 16));
}

class TKODSSettingsWriter {
 public:
  explicit TKODSSettingsWriter(TKsspXMLWriter& writer) : writer_(writer) {}

  // The view of the written sheets: each one's active cell and tab colour, and the sheet
  // shown first (the first selected one, else the first one).
  void WriteViewSettings(const TKelvane& workbook, const TKLSaveIntArray& sheetIndexes,
                         const TKLSaveStrArray& sheetNames) {
    StartNamed("config:config-item-set", "ooo:view-settings");
    StartNamed("config:config-item-map-indexed", "Views");
    writer_.WriteStartTag("config:config-item-map-entry", true, true, true);
    Item("ViewId", "string", "view1");
    const std::string* first = nullptr;
    const std::string* selected = nullptr;
    for (std::size_t p = 0; p < sheetIndexes.size() && p < sheetNames.size(); ++p) {
      const TKSheet* sheet = workbook.Sheets().Sheet(sheetIndexes[p]);
      if (sheet == nullptr) continue;
      if (first == nullptr) {
        StartNamed("config:config-item-map-named", "Tables");
        first = &sheetNames[p];
      }
      if (selected == nullptr && sheet->Selected()) selected = &sheetNames[p];
      WriteTable(*sheet, sheetNames[p]);
    }
    if (first != nullptr) {
      writer_.WriteEndTag();
      Item("ActiveTable", "string", selected != nullptr ? *selected : *first);
    }
    writer_.WriteEndTag();  // map entry
    writer_.WriteEndTag();  // Views
    writer_.WriteEndTag();  // view settings
  }

 private:
  void StartNamed(const char* element, const std::string& name) {
    writer_.Attributes().Add("config:name", name, false);
    writer_.WriteStartTag(element, true, true, true);
    writer_.Attributes().Clear();
  }

  void Item(const char* name, const char* type, const std::string& value) {
    TKAttributes& attrs = writer_.Attributes();
    attrs.Add("config:name", name, false);
    attrs.Add("config:type", type, false);
    writer_.WriteElement("config:config-item", value, true, false, true);
    attrs.Clear();
  }

  void WriteTable(const TKSheet& sheet, const std::string& name) {
    StartNamed("config:config-item-map-entry", name);
    Item("CursorPositionX", "int", detail::DecimalText(sheet.SheetOptions().ActiveCol()));
    Item("CursorPositionY", "int", detail::DecimalText(sheet.SheetOptions().ActiveRow()));
    if (sheet.TabColor() != clWindow)
      Item("TabColor", "int", detail::DecimalText(SettingsColor(sheet.TabColor())));
    writer_.WriteEndTag();
  }

  TKsspXMLWriter& writer_;
};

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

int32_t WriteODSSettings(const TKelvane& workbook, TStream* stream,
                         const TKLSaveIntArray& sheetIndexes, const TKLSaveStrArray& sheetNames,
                         const TTextConverter& textConverter, const std::string& codePageName,
                         const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  AddODSNamespaces(writer.Attributes(), TKODSNamespaceSet::Settings);
  writer.WriteStartTag("office:document-settings", true, true, true);
  writer.Attributes().Clear();
  writer.WriteStartTag("office:settings", true, true, true);
  TKODSSettingsWriter(writer).WriteViewSettings(workbook, sheetIndexes, sheetNames);
  writer.Finish();
  return 0;
}

int32_t WriteODSSettings(const TKelvane& workbook, TStream* stream,
                         const TTextConverter& textConverter, const std::string& codePageName,
                         const std::string& bom) {
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  PrepareSheetLists(workbook, {}, {}, indexes, names, count);
  return WriteODSSettings(workbook, stream, indexes, names, textConverter, codePageName, bom);
}

}  // namespace kelvane
