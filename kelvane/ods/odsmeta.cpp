// meta.xml and settings.xml.
#include <cmath>
#include <string>

#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/ods.h"
#include "kelvane/save/detail/sheetfeatures.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

// An empty value writes no element, so a missing company or version leaves no blank entry.
void WriteUserDefined(TKElementWriter& out, const std::string& name, const std::string& value) {
  if (value.empty()) return;
  out.Element("meta:user-defined", value, {{"meta:name", name}}, kOnNewLine);
}

void WriteMetaBody(const TKelvane& workbook, TKElementWriter& out) {
  const TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  out.Start("office:meta", kBlock);
  if (!properties.Author().empty())
    out.Element("meta:initial-creator", properties.Author(), kOnNewLine);
  // One time serves for both the creation date and the date of the last change, to go with the
  // fixed count of one editing cycle.
  const std::string created = ISODateTime(properties.Created());
  out.Element("meta:creation-date", created, kOnNewLine);
  out.Element("dc:date", created, kOnNewLine);
  if (!properties.LastAuthor().empty())
    out.Element("dc:creator", properties.LastAuthor(), kOnNewLine);
  out.Element("meta:editing-cycles", "1", kOnNewLine);
  out.Element("meta:generator", "Kelvanelib/0.0.5$" + ODSBuildTag(), kOnNewLine);
  // The format has no elements of its own for these two, so they go out as named user-defined
  // fields.
  WriteUserDefined(out, "Company", properties.Company());
  WriteUserDefined(out, "Version", properties.Version());
  out.End();
}

// The colour as the settings' integer 0xRRGGBB.
int32_t SettingsColor(TGraphicsColor color) {
  // Needs bare hexadecimal digits from ColorToHex: FF0000 becomes 16711680. The largest value,
  // FFFFFF, still fits the signed result.
  return static_cast<int32_t>(std::stoul(ColorToHex(color), nullptr, 16));
}

// Writes the nested, named item sets that hold the view settings. It keeps a reference to the
// element writer, which must outlive it.
class TKODSSettingsWriter {
 public:
  explicit TKODSSettingsWriter(TKElementWriter& out) : out_(out) {}

  // The view of the written sheets: each one's active cell, zoom, grid and tab colour, the
  // sheet shown first (ActiveSheetPosition) and, for the whole window, that sheet's
  // headings and formulas.
  void WriteViewSettings(const TKelvane& workbook, const TKLSaveIntArray& sheetIndexes,
                         const TKLSaveStrArray& sheetNames) {
    StartNamed("config:config-item-set", "ooo:view-settings");
    StartNamed("config:config-item-map-indexed", "Views");
    out_.Start("config:config-item-map-entry", kBlock);
    Item("ViewId", "string", "view1");
    // A position in the list of written sheets, not a sheet index of the workbook, which is why it
    // is compared with p below.
    const std::size_t active = detail::ActiveSheetPosition(workbook, sheetIndexes);
    const std::string* activeName = nullptr;
    const TKSheet* activeSheet = nullptr;
    bool opened = false;
    // Stops at the end of the shorter list. Positions whose sheet does not exist are skipped.
    for (std::size_t p = 0; p < sheetIndexes.size() && p < sheetNames.size(); ++p) {
      const TKSheet* sheet = workbook.Sheets().Sheet(sheetIndexes[p]);
      if (sheet == nullptr) continue;
      // Opened at the first sheet that exists, so a workbook without one gets no empty map.
      if (!opened) {
        StartNamed("config:config-item-map-named", "Tables");
        opened = true;
      }
      // The first existing sheet is taken provisionally and replaced when the active position
      // comes up. If that position has no sheet, the first one stays active, so both pointers are
      // set whenever the map was opened.
      if (activeSheet == nullptr || p == active) {
        activeName = &sheetNames[p];
        activeSheet = sheet;
      }
      WriteTable(*sheet, sheetNames[p]);
    }
    if (opened) {
      out_.End();
      Item("ActiveTable", "string", *activeName);
      const TKSheetOptions& options = activeSheet->SheetOptions();
      // Written only when they differ from the usual view, in which headings are shown and
      // formulas are not.
      if (!options.ShowHeadings()) Item("HasColumnRowHeaders", "boolean", "false");
      if (options.ShowFormulas()) Item("ShowFormulas", "boolean", "true");
    }
    out_.End();  // map entry
    out_.End();  // Views
    out_.End();  // view settings
  }

 private:
  void StartNamed(const std::string& element, const std::string& name) {
    out_.Start(element, {{"config:name", name}}, kBlock);
  }

  void Item(const std::string& name, const std::string& type, const std::string& value) {
    out_.Element("config:config-item", value, {{"config:name", name}, {"config:type", type}},
                 kOnNewLine);
  }

  // Writes one sheet's entry, keyed by the name it has in the saved file. Zoom, grid, panes and
  // tab colour appear only when they depart from the default.
  void WriteTable(const TKSheet& sheet, const std::string& name) {
    StartNamed("config:config-item-map-entry", name);
    Item("CursorPositionX", "int", detail::DecimalText(sheet.SheetOptions().ActiveCol()));
    Item("CursorPositionY", "int", detail::DecimalText(sheet.SheetOptions().ActiveRow()));
    const TKSheetOptions& options = sheet.SheetOptions();
    if (options.Zoom() != 100) {
      Item("ZoomType", "short", "0");
      Item("ZoomValue", "int", detail::DecimalText(options.Zoom()));
    }
    if (!options.ShowGridLines()) Item("ShowGrid", "boolean", "false");
    WritePanes(sheet.SheetOptions());
    // clWindow stands for a tab without a colour of its own.
    if (sheet.TabColor() != clWindow)
      Item("TabColor", "int", detail::DecimalText(SettingsColor(sheet.TabColor())));
    out_.End();
  }

  // The division of the window: "Horizontal" items divide the columns, "Vertical" ones the
  // rows; mode 2 freezes (the position counts columns or rows), mode 1 splits (the position
  // is in pixels). The active range numbers the panes as TKPane does.
  void WritePanes(const TKSheetOptions& options) {
    if (options.PaneState() == KPaneNone) return;
    const bool frozen = options.PaneState() == KPaneFrozen;
    const auto pixels = [](double points) {
      // Points to pixels at 96 to the inch: 54 points give 72 pixels, and 10 points give 13.33,
      // rounded to 13.
      return static_cast<int64_t>(std::llround(points * 96 / 72));
    };
    // The same two variables hold counts of columns and rows when frozen and pixels when split;
    // the mode written below tells the reader which.
    const int64_t columns = frozen ? options.FreezeColumn() : pixels(options.SplitX());
    const int64_t rows = frozen ? options.FreezeRow() : pixels(options.SplitY());
    const char* mode = frozen ? "2" : "1";
    // A direction with nothing to divide gets mode 0. Two frozen rows and no frozen columns give
    // horizontal mode 0 at position 0 and vertical mode 2 at position 2.
    Item("HorizontalSplitMode", "short", columns > 0 ? mode : "0");
    Item("VerticalSplitMode", "short", rows > 0 ? mode : "0");
    Item("HorizontalSplitPosition", "int", detail::DecimalText(columns));
    Item("VerticalSplitPosition", "int", detail::DecimalText(rows));
    Item("ActiveSplitRange", "short", detail::DecimalText(options.ActivePane()));
    // The left and top panes start at the beginning of the sheet; the stored scroll position
    // applies to the panes to the right and below.
    Item("PositionLeft", "int", "0");
    Item("PositionRight", "int", detail::DecimalText(options.PaneTopLeftColumn()));
    Item("PositionTop", "int", "0");
    Item("PositionBottom", "int", detail::DecimalText(options.PaneTopLeftRow()));
  }

  TKElementWriter& out_;
};

}  // namespace

// Returns 2 if the member cannot be started and 0 when it is written. The root element is left
// open for Finish.
int32_t WriteODSMeta(const TKelvane& workbook, TStream* stream, const TTextConverter& textConverter,
                     const std::string& codePageName, const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKElementWriter out(writer);
  TKAttributes& namespaces = out.NewList();
  AddODSNamespaces(namespaces, TKODSNamespaceSet::Meta);
  out.Start("office:document-meta", namespaces, kBlock | kVerbatim);
  WriteMetaBody(workbook, out);
  writer.Finish();
  return 0;
}

// The two lists run in parallel: sheetNames[p] is the name under which the sheet at
// sheetIndexes[p] is saved. Return values are as for WriteODSMeta.
int32_t WriteODSSettings(const TKelvane& workbook, TStream* stream,
                         const TKLSaveIntArray& sheetIndexes, const TKLSaveStrArray& sheetNames,
                         const TTextConverter& textConverter, const std::string& codePageName,
                         const std::string& bom) {
  TKsspXMLWriter writer;
  if (!StartODSMember(writer, stream, textConverter, codePageName, bom)) return 2;
  TKElementWriter out(writer);
  TKAttributes& namespaces = out.NewList();
  AddODSNamespaces(namespaces, TKODSNamespaceSet::Settings);
  out.Start("office:document-settings", namespaces, kBlock);
  // This element and the root are both still open when Finish is called.
  out.Start("office:settings", kBlock);
  TKODSSettingsWriter(out).WriteViewSettings(workbook, sheetIndexes, sheetNames);
  writer.Finish();
  return 0;
}

// For callers without a selection of sheets: PrepareSheetLists gets empty selections and fills the
// two lists. The count it also gives is not needed here.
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
