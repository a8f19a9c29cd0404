// The entry points: one ZIP package whose parts are deflated as they are written. The
// worksheets are written first, since they fill the shared strings and the date formats;
// the parts that come before them in the package get their entries first and their
// contents afterwards.
#include <string>
#include <vector>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/xlsx.h"

#include "kelvane/save/detail/featurecheck.h"
#include "kelvane/save/detail/preparedsave.h"
#include "kelvane/save/detail/sheetfeatures.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/xlsx/detail/xlsxencryption.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/utf8.h"
#include "kelvane/zip/detail/package.h"

namespace kelvane {

namespace {

using namespace xlsx;

using detail::DecimalText;

// A sheet larger than the grid cannot be written without losing cells, and readers refuse
// a sheet that claims more: the save stops before it writes anything.
void CheckSheetSizes(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                     const TKLSaveStrArray& names) {
  // The names run parallel to the indexes: names[i] is what sheet indexes[i] is called in this
  // save, so the message shows the name the caller asked for, before any repair. The first sheet
  // that is too large ends the check.
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const TKSheet& sheet = *workbook.Sheets().Sheet(indexes[i]);
    // Both limits are inclusive: a sheet with exactly kMaxRows rows and kMaxColumns columns
    // passes.
    if (sheet.ColumnCount() <= kMaxColumns && sheet.RowCount() <= kMaxRows) continue;
    throw EKelvaneError("sheet '" + names[i] + "' has " + DecimalText(sheet.ColumnCount()) +
                        " columns and " + DecimalText(sheet.RowCount()) +
                        " rows; an .xlsx sheet holds at most " + DecimalText(kMaxColumns) +
                        " columns and " + DecimalText(kMaxRows) + " rows");
  }
}

// Writes one part through its own XML writer.
template <typename WriteBody>
void WritePart(TStream& stream, const TKPartFormat& format, WriteBody writeBody) {
  // Each part gets a fresh writer, so no open element or text setting carries over from one part
  // to the next. The body must end whatever it starts before it returns, since Finish follows at
  // once.
  TKsspXMLWriter writer;
  StartPart(writer, &stream, format);
  writeBody(writer);
  writer.Finish();
}

// The media, each stored once, then every sheet's drawing with its relationships and its
// charts, whose cached values the sheets filled while they were written.
void WriteDrawingParts(TKZipPackage& package, savedetail::TKDrawingPlan& drawings,
                       const std::vector<TKSheetPart>& sheets, const TKPartFormat& format) {
  // With nothing planned there is neither a drawing part nor media to add.
  if (drawings.Empty()) return;
  // This must wait until all worksheets are written, because streamed rows are offered to the plan
  // during that pass and cannot be read again here.
  drawings.Finish();
  for (const TKSheetPart& sheet : sheets) {
    // A negative part number marks a sheet without a drawing part. It must not reach plan.Part
    // below.
    if (sheet.drawingsPart < 0) continue;
    // The ids are planned before either part is written: WriteDrawing takes them, and the
    // relationships part after it is written from the same plan, so the two agree.
    const TKDrawingIds ids = PlanDrawingParts(sheet);
    const detail::TKPackagePlan& plan = *sheet.plan;
    WritePart(package.AddDeflated(plan.Part(sheet.drawingsPart).name), format,
              [&](TKsspXMLWriter& writer) {
                WriteDrawing(writer, drawings, sheet.position, *sheet.sheet, ids);
              });
    WritePart(
        package.AddDeflated(plan.RelationshipPartName(sheet.drawingsPart)), format,
        [&](TKsspXMLWriter& writer) { WriteRelationships(writer, plan, sheet.drawingsPart); });
    for (const savedetail::TKPlannedChart& chart : drawings.Charts(sheet.position))
      WritePart(package.AddDeflated(ChartPartName(chart)), format, [&](TKsspXMLWriter& writer) {
        WriteChart(writer, drawings, sheet.position, chart);
      });
  }
  for (const savedetail::TKMedia& media : drawings.Media())
    package.AddStored(MediaPartName(media), media.image->Bytes());
}

// Fills the package in four steps: name and number the sheets, reserve the entries that stand
// first, write the worksheets with their side parts, then fill the reserved entries from what that
// pass collected. The plan, the strings and the formats are shared by all steps, so moving a step
// changes what the later ones see.
void WriteParts(TKZipPackage& package, const TKelvane& workbook, const TKLSaveIntArray& indexes,
                const TKLSaveStrArray& names, const TKPartFormat& format) {
  std::vector<TKSheetPart> sheets(indexes.size());
  // Names are repaired before they are told apart, so that no two become equal in the parts.
  TKLSaveStrArray repairedNames = names;
  // Repair applies only to names that go out as UTF-8 unchanged. With a converter or another code
  // page the bytes are left as they are here.
  if (!format.textConverter && IsUTF8CodePage(format.codePageName))
    for (std::string& name : repairedNames)
      RepairUTF8InPlace(name);
  // Forbidden characters become underscores and names that then collide get a counter: "a/b" and
  // "a_b" become "a_b" and "a_b(1)". From here on the parts use these names and not the ones
  // passed in.
  const TKLSaveStrArray validNames = ValidSheetNames(repairedNames);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    sheets[i].sheet = workbook.Sheets().Sheet(indexes[i]);
    sheets[i].index = indexes[i];
    sheets[i].name = validNames[i];
    // Three numbers must not be mixed up: index is the sheet's place in the workbook, position its
    // place in this save from 0, and number the same place from 1. Saving the indexes 2 and 0
    // gives workbook sheet 2 the position 0 and the number 1.
    sheets[i].number = static_cast<int32_t>(i) + 1;
  }
  // Drawings are checked before any part is written.
  savedetail::TKDrawingPlan drawings(workbook, indexes, validNames,
                                     savedetail::TKPackageFormat::XLSX);
  // A second loop, because the drawing plan needs all the valid names before it can be built, and
  // the sheets can point to it only afterwards.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    sheets[i].drawings = &drawings;
    sheets[i].position = i;
  }
  // A position among the saved sheets, not an index into the workbook. The sheet loop compares it
  // with number - 1.
  const auto activeTab = static_cast<int32_t>(detail::ActiveSheetPosition(workbook, indexes));

  // The parts known before the sheet pass; the sheets add their comments as they go, the
  // document properties come last.
  detail::TKPackagePlan plan;
  // Must come before the first lookup of a part name, as the entries below and the sheet loop take
  // their names from this plan.
  const int32_t workbookPart = PlanWorkbook(plan, sheets);

  // The order of these calls is the order of the entries in the package. The streams stay open
  // while the worksheets are added behind them and are filled at the end of this function.
  TStream& contentTypes = package.AddDeflated(kContentTypesPart);
  TStream& packageRelationships =
      package.AddDeflated(plan.RelationshipPartName(detail::TKPackagePlan::kPackage));
  TStream& app = package.AddDeflated(kAppPropertiesPart);
  TStream& core = package.AddDeflated(kCorePropertiesPart);
  TStream& workbookStream = package.AddDeflated(plan.Part(workbookPart).name);
  TStream& workbookRelationships = package.AddDeflated(plan.RelationshipPartName(workbookPart));
  TStream& stylesPart = package.AddDeflated(kStylesPart);
  TStream& stringsPart = package.AddDeflated(kSharedStringsPart);

  // One table for all sheets, so a plain text used on two sheets has one index. Texts that were
  // not copied are views into the cells, so the workbook must stay unchanged until the strings
  // part is written.
  TKSharedStrings strings;
  TKCellFormats formats(workbook.Styles());
  const TFont& commentFont = workbook.Styles().DefaultStyle().Font();
  for (TKSheetPart& sheet : sheets) {
    WritePart(
        package.AddDeflated(plan.Part(sheet.planPart).name), format, [&](TKsspXMLWriter& writer) {
          WriteWorksheet(writer, workbook, sheet, sheet.number - 1 == activeTab, strings, formats);
        });
    // Asked only after the worksheet is written: its links, drawing and comments enter their
    // relationships in the plan while the sheet is being written.
    if (sheet.HasRelationships())
      WritePart(package.AddDeflated(plan.RelationshipPartName(sheet.planPart)), format,
                [&](TKsspXMLWriter& writer) { WriteRelationships(writer, plan, sheet.planPart); });
    // A negative number means that the sheet pass found no comment to show, so neither the
    // comments nor their drawing gets a part.
    if (sheet.commentsPart < 0) continue;
    WritePart(package.AddDeflated(plan.Part(sheet.commentsPart).name), format,
              [&](TKsspXMLWriter& writer) { WriteComments(writer, sheet, commentFont); });
    WritePart(package.AddDeflated(plan.Part(sheet.drawingPart).name), format,
              [&](TKsspXMLWriter& writer) {
                WriteCommentDrawing(writer, sheet, sheet.number, commentFont);
              });
  }
  WriteDrawingParts(package, drawings, sheets, format);
  // The plan has to be complete before the next two parts are written, because the content types
  // and the package relationships are both made from it.
  PlanProperties(plan);

  WritePart(contentTypes, format, [&](TKsspXMLWriter& writer) { WriteContentTypes(writer, plan); });
  WritePart(packageRelationships, format, [&](TKsspXMLWriter& writer) {
    WriteRelationships(writer, plan, detail::TKPackagePlan::kPackage);
  });
  WritePart(app, format,
            [&](TKsspXMLWriter& writer) { WriteAppProperties(writer, workbook, sheets); });
  WritePart(core, format, [&](TKsspXMLWriter& writer) { WriteCoreProperties(writer, workbook); });
  WritePart(workbookStream, format,
            [&](TKsspXMLWriter& writer) { WriteWorkbook(writer, workbook, sheets, activeTab); });
  WritePart(workbookRelationships, format,
            [&](TKsspXMLWriter& writer) { WriteRelationships(writer, plan, workbookPart); });
  // Styles wait until now because the worksheets ask the table for cell and date formats as they
  // go. An index handed out after this line would be missing from the part.
  WritePart(stylesPart, format, [&](TKsspXMLWriter& writer) { formats.Write(writer); });
  WritePart(stringsPart, format,
            [&](TKsspXMLWriter& writer) { WriteSharedStrings(writer, strings, formats); });
}

}  // namespace

// Returns 0 when the file is written, 1 when its folder does not exist and 2 when there is no
// sheet to save. A sheet that is too large throws instead. The checks on the workbook come before
// the one on the folder, so a sheet that is too large is reported even if the folder is missing.
int SaveXLSXToFile(const TKelvane& workbook, const std::string& fileName,
                   const TKSaveOptions& options) {
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::XLSX);
  if (!save.HasSheets()) return 2;
  CheckSheetSizes(workbook, save.indexes, save.names);
  // Checked before the package is built, so that settings it refuses cost no work on the parts.
  if (!options.Password.empty()) CheckEncryption(options.Password, options.SpinCount);
  if (!FileFolderExists(fileName)) return 1;
  TKZipPackage package(fileName, save.threads);
  package.SetSync(options.Sync);
  WriteParts(package, workbook, save.indexes, save.names,
             TKPartFormat{options.TextConverter, options.CodePageName, options.Bom});
  if (options.Password.empty()) {
    package.Commit();
    return 0;
  }
  // The file appears only once the encrypted package is complete.
  TReplacingFileStream file(fileName, options.Sync);
  // On this path the package itself is not committed. It only supplies the content that is
  // encrypted into the replacing file, and the Commit below finishes that one.
  WriteEncryptedPackage(package, options.Password, options.SpinCount, file);
  file.Commit();
  return 0;
}

int SaveXLSXToStream(const TKelvane& workbook, TStream* stream, const TKSaveOptions& options) {
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::XLSX);
  if (!save.HasSheets()) return 2;
  CheckSheetSizes(workbook, save.indexes, save.names);
  if (!options.Password.empty()) CheckEncryption(options.Password, options.SpinCount);
  // A null stream ends the save after the checks: the workbook and the options are examined as
  // usual, nothing is written, and the result is 0.
  if (stream == nullptr) return 0;
  // No file name exists here, so the package gets the word "stream" in its place.
  TKZipPackage package("stream", save.threads);
  WriteParts(package, workbook, save.indexes, save.names,
             TKPartFormat{options.TextConverter, options.CodePageName, options.Bom});
  if (options.Password.empty())
    package.Commit(*stream);
  else
    WriteEncryptedPackage(package, options.Password, options.SpinCount, *stream);
  return 0;
}

int SaveXLSXToFile(const TKelvane& workbook, const std::string& fileName,
                   const std::vector<int32_t>& sheetIndexes,
                   const std::vector<std::string>& sheetNames, const TTextConverter& textConverter,
                   const std::string& codePageName, const std::string& bom) {
  // The positional arguments are packed into options, so both forms run the same checks and return
  // the same codes.
  return SaveXLSXToFile(
      workbook, fileName,
      detail::PositionalOptions(sheetIndexes, sheetNames, textConverter, codePageName, bom));
}

int SaveXLSXToStream(const TKelvane& workbook, TStream* stream,
                     const std::vector<int32_t>& sheetIndexes,
                     const std::vector<std::string>& sheetNames,
                     const TTextConverter& textConverter, const std::string& codePageName,
                     const std::string& bom) {
  return SaveXLSXToStream(
      workbook, stream,
      detail::PositionalOptions(sheetIndexes, sheetNames, textConverter, codePageName, bom));
}

}  // namespace kelvane
