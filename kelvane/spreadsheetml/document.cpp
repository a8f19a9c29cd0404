// The SpreadsheetML document: entry points and the document head.
#include <memory>

#include "kelvane/formula/formula.h"
#include "kelvane/save/detail/featurecheck.h"
#include "kelvane/save/detail/preparedsave.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/spreadsheetml/detail/namedrange.h"
#include "kelvane/spreadsheetml/detail/xmlnames.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;

void WriteWorkbookStart(TKElementWriter& out) {
  out.Instruction("mso-application", {{"progid", "Excel.Sheet"}}, kOnNewLine);
  out.Start("Workbook",
            {{"xmlns", sml::kSpreadsheetNamespace},
             {"xmlns:o", sml::kOfficeNamespace},
             {"xmlns:x", sml::kExcelNamespace},
             {"xmlns:ss", sml::kSpreadsheetNamespace},
             {"xmlns:html", sml::kHtmlNamespace}},
            kBlock);
}

void WriteDocumentProperties(TKElementWriter& out, const TKelvaneDocumentProperties& properties) {
  out.Start("DocumentProperties", {{"xmlns", sml::kOfficeNamespace}}, kBlock);
  out.Element("Author", properties.Author(), kOnNewLine);
  out.Element("LastAuthor", properties.LastAuthor(), kOnNewLine);
  // The model keeps local time; the "Z" suffix promises UTC.
  out.Element("Created", ISODateTime(LocalToUTC(properties.Created())) + "Z", kOnNewLine);
  out.Element("Company", properties.Company(), kOnNewLine);
  out.Element("Version", properties.Version(), kOnNewLine);
  out.End();
}

void WriteExcelWorkbook(TKElementWriter& out, const TKelvaneDocumentProperties& properties) {
  out.Start("ExcelWorkbook", {{"xmlns", sml::kExcelNamespace}}, kBlock);
  out.Element("WindowHeight", detail::DecimalText(properties.WindowHeight()), kOnNewLine);
  out.Element("WindowWidth", detail::DecimalText(properties.WindowWidth()), kOnNewLine);
  out.Element("WindowTopX", detail::DecimalText(properties.WindowTopX()), kOnNewLine);
  out.Element("WindowTopY", detail::DecimalText(properties.WindowTopY()), kOnNewLine);
  if (properties.ModeR1C1()) out.Empty("RefModeR1C1", kOnNewLine);
  out.Element("ProtectStructure", "False", kOnNewLine);
  out.Element("ProtectWindows", "False", kOnNewLine);
  out.End();
}

// The names of the whole workbook; each sheet's own are written in its worksheet.
void WriteWorkbookNames(TKsspXMLWriter& writer, const TKelvane& workbook) {
  const TKDefinedNames& names = workbook.DefinedNames();
  TKElementWriter out(writer);
  bool opened = false;
  for (int32_t i = 0; i < names.Count(); ++i) {
    const TKDefinedName& name = names.Items(i);
    if (name.Scope != kWorkbookScope) continue;
    if (!opened) out.Start("Names", kBlock);
    opened = true;
    sml::WriteNamedRange(out, name.Name, FormulaToR1C1(name.Formula, 0, 0), name.Hidden);
  }
  if (opened) out.End();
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
  WriteWorkbookNames(writer, workbook);
  for (std::size_t i = 0; i < indexes.size(); ++i)
    WriteSpreadsheetMLWorksheet(writer, workbook, indexes[i], names[i]);
  writer.Finish();
}

// The format has no encryption: a file in the clear where a password was asked for would
// give away what the password should keep.
void RefusePassword(const TKSaveOptions& options) {
  if (!options.Password.empty())
    throw EKelvaneError(
        "SpreadsheetML cannot be encrypted: save .xlsx or an ODS package for a password");
}

}  // namespace

void WriteSpreadsheetMLHead(TKsspXMLWriter& writer, const TKelvane& workbook,
                            const std::string& codePageName, const std::string& bom) {
  WriteXMLHeader(writer, codePageName, bom);
  TKElementWriter out(writer);
  WriteWorkbookStart(out);
  WriteDocumentProperties(out, workbook.DocumentProperties());
  WriteExcelWorkbook(out, workbook.DocumentProperties());
}

int SaveSpreadsheetMLToStream(const TKelvane& workbook, TStream* stream,
                              const TKSaveOptions& options) {
  RefusePassword(options);
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::SpreadsheetML);
  if (!save.HasSheets()) return 2;
  // Without a stream nothing can be written; the save still counts as done.
  if (stream == nullptr) return 0;
  WriteDocument(workbook, stream, save.indexes, save.names, options.TextConverter,
                options.CodePageName, options.Bom);
  return 0;
}

int SaveSpreadsheetMLToFile(const TKelvane& workbook, const std::string& fileName,
                            const TKSaveOptions& options) {
  RefusePassword(options);
  // Checked before the file is touched, so that an existing file keeps its content.
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::SpreadsheetML);
  if (!save.HasSheets()) return 2;

  // The document goes to a new file beside the old one, which it replaces only once it is
  // complete: a failed save leaves the old file and no partial one.
  std::unique_ptr<TReplacingFileStream> file;
  try {
    file = std::make_unique<TReplacingFileStream>(fileName, options.Sync);
  } catch (const EFileError&) {
    return 1;
  }
  WriteDocument(workbook, file.get(), save.indexes, save.names, options.TextConverter,
                options.CodePageName, options.Bom);
  // Reports the last bytes that could not be written instead of a silent success.
  file->Commit();
  return 0;
}

int SaveSpreadsheetMLToStream(const TKelvane& workbook, TStream* stream,
                              const std::vector<int32_t>& sheetIndexes,
                              const std::vector<std::string>& sheetNames,
                              const TTextConverter& textConverter, const std::string& codePageName,
                              const std::string& bom) {
  return SaveSpreadsheetMLToStream(
      workbook, stream,
      detail::PositionalOptions(sheetIndexes, sheetNames, textConverter, codePageName, bom));
}

int SaveSpreadsheetMLToFile(const TKelvane& workbook, const std::string& fileName,
                            const std::vector<int32_t>& sheetIndexes,
                            const std::vector<std::string>& sheetNames,
                            const TTextConverter& textConverter, const std::string& codePageName,
                            const std::string& bom) {
  return SaveSpreadsheetMLToFile(
      workbook, fileName,
      detail::PositionalOptions(sheetIndexes, sheetNames, textConverter, codePageName, bom));
}

}  // namespace kelvane
