// The SpreadsheetML document: entry points and the document head.
#include <memory>

#include "kelvane/save/savehelpers.h"
#include "kelvane/spreadsheetml/detail/xmlnames.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane {

namespace {

void WriteWorkbookStart(TKsspXMLWriter& writer) {
  TKAttributes& attributes = writer.Attributes();
  attributes.Add("progid", "Excel.Sheet", false);
  writer.WriteInstruction("mso-application", true, true);
  attributes.Clear();

  attributes.Add("xmlns", sml::kSpreadsheetNamespace, false);
  attributes.Add("xmlns:o", sml::kOfficeNamespace, false);
  attributes.Add("xmlns:x", sml::kExcelNamespace, false);
  attributes.Add("xmlns:ss", sml::kSpreadsheetNamespace, false);
  attributes.Add("xmlns:html", sml::kHtmlNamespace, false);
  writer.WriteStartTag("Workbook", true, true, true);
  attributes.Clear();
}

void WriteDocumentProperties(TKsspXMLWriter& writer, const TKelvaneDocumentProperties& properties) {
  TKAttributes& attributes = writer.Attributes();
  attributes.Add("xmlns", sml::kOfficeNamespace, false);
  writer.WriteStartTag("DocumentProperties", true, true, true);
  attributes.Clear();
  writer.WriteElement("Author", properties.Author());
  writer.WriteElement("LastAuthor", properties.LastAuthor());
  // The model keeps local time; the "Z" suffix promises UTC.
  writer.WriteElement("Created", ISODateTime(LocalToUTC(properties.Created())) + "Z");
  writer.WriteElement("Company", properties.Company());
  writer.WriteElement("Version", properties.Version());
  writer.WriteEndTag();
}

void WriteExcelWorkbook(TKsspXMLWriter& writer, const TKelvaneDocumentProperties& properties) {
  TKAttributes& attributes = writer.Attributes();
  attributes.Add("xmlns", sml::kExcelNamespace, false);
  writer.WriteStartTag("ExcelWorkbook", true, true, true);
  attributes.Clear();
  writer.WriteElement("WindowHeight", detail::DecimalText(properties.WindowHeight()));
  writer.WriteElement("WindowWidth", detail::DecimalText(properties.WindowWidth()));
  writer.WriteElement("WindowTopX", detail::DecimalText(properties.WindowTopX()));
  writer.WriteElement("WindowTopY", detail::DecimalText(properties.WindowTopY()));
  if (properties.ModeR1C1()) writer.WriteEmptyTag("RefModeR1C1");
  writer.WriteElement("ProtectStructure", "False");
  writer.WriteElement("ProtectWindows", "False");
  writer.WriteEndTag();
}

// Writes the whole document for sheets already chosen and named.
void WriteDocument(const TKelvane& workbook, TStream* stream, const TKLSaveIntArray& indexes,
                   const TKLSaveStrArray& names, const TTextConverter& textConverter,
                   const std::string& codePageName, const std::string& bom) {
  // Destroying the writer on an error finishes it: the open elements are closed and what
  // the buffer holds is written.
  TKsspXMLWriter writer;
  writer.SetTabLength(1);
  SetTextOutput(writer, textConverter, codePageName);
  writer.StartToStream(stream);
  WriteSpreadsheetMLHead(writer, workbook, codePageName, bom);
  WriteSpreadsheetMLStyles(writer, workbook);
  for (std::size_t i = 0; i < indexes.size(); ++i)
    WriteSpreadsheetMLWorksheet(writer, workbook, indexes[i], names[i]);
  writer.Finish();
}

}  // namespace

void WriteSpreadsheetMLHead(TKsspXMLWriter& writer, const TKelvane& workbook,
                            const std::string& codePageName, const std::string& bom) {
  WriteXMLHeader(writer, codePageName, bom);
  WriteWorkbookStart(writer);
  WriteDocumentProperties(writer, workbook.DocumentProperties());
  WriteExcelWorkbook(writer, workbook.DocumentProperties());
}

int SaveSpreadsheetMLToStream(const TKelvane& workbook, TStream* stream,
                              const std::vector<int32_t>& sheetIndexes,
                              const std::vector<std::string>& sheetNames,
                              const TTextConverter& textConverter, const std::string& codePageName,
                              const std::string& bom) {
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  CheckCodePageName(codePageName);
  if (!PrepareSheetLists(workbook, sheetIndexes, sheetNames, indexes, names, count)) return 2;
  // Without a stream nothing can be written; the save still counts as done.
  if (stream == nullptr) return 0;
  WriteDocument(workbook, stream, indexes, names, textConverter, codePageName, bom);
  return 0;
}

int SaveSpreadsheetMLToFile(const TKelvane& workbook, const std::string& fileName,
                            const std::vector<int32_t>& sheetIndexes,
                            const std::vector<std::string>& sheetNames,
                            const TTextConverter& textConverter, const std::string& codePageName,
                            const std::string& bom) {
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  // Checked before the file is touched, so that an existing file keeps its content.
  CheckCodePageName(codePageName);
  if (!PrepareSheetLists(workbook, sheetIndexes, sheetNames, indexes, names, count)) return 2;

  // The document goes to a new file beside the old one, which it replaces only once it is
  // complete: a failed save leaves the old file and no partial one.
  std::unique_ptr<TReplacingFileStream> file;
  try {
    file = std::make_unique<TReplacingFileStream>(fileName);
  } catch (const EFileError&) {
    return 1;
  }
  WriteDocument(workbook, file.get(), indexes, names, textConverter, codePageName, bom);
  // Reports the last bytes that could not be written instead of a silent success.
  file->Commit();
  return 0;
}

}  // namespace kelvane
