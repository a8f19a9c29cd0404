/*
 * Reads .xlsx packages back into memory and builds the workbooks that tests save. SavedPackage
 * writes a workbook to a memory stream and hands the bytes to ReadPackageBytes; that function and
 * ReadPackage, which opens a file on disk, both end in ReadArchive. ReadArchive owns the opened
 * archive and copies its entries out, so a TKPackage stays usable once the archive is closed.
 * Failures to open, read or save are thrown as std::runtime_error, while an absent part or
 * malformed XML is reported through the return value.
 */
#include "xlsx_test_support.h"

#include <libxml/parser.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

namespace kelvane::xlsxtest {

namespace {

// zip_discard closes the archive without writing anything back, which is enough for one that is
// only read.
struct TKZipClose {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Takes ownership of opened on entry, so the throws below still close the archive. Both callers
// have ruled out null before the call.
TKPackage ReadArchive(zip_t* opened) {
  std::unique_ptr<zip_t, TKZipClose> archive(opened);
  TKPackage package;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0) throw std::runtime_error("stat");
    zip_file_t* file = zip_fopen_index(archive.get(), index, 0);
    if (file == nullptr) throw std::runtime_error("open entry");
    // The buffer is sized from the entry's uncompressed size. An empty entry reads 0 of 0 bytes
    // and passes, while a short read or an error result of -1 fails the comparison below.
    std::string bytes(stat.size, '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    // Closed before the result is checked, so that the throw cannot leave the entry open.
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size)) throw std::runtime_error("read entry");
    package.names.push_back(stat.name);
    package.parts[stat.name] = std::move(bytes);
  }
  return package;
}

}  // namespace

// An absent part yields a readable marker instead of an exception, so a failed comparison shows
// what went wrong. The reference otherwise points into parts and lasts no longer than the package.
const std::string& TKPackage::Part(const std::string& name) const {
  static const std::string kMissing = "<missing part>";
  const auto found = parts.find(name);
  return found == parts.end() ? kMissing : found->second;
}

TKPackage ReadPackage(const std::string& fileName) {
  int error = 0;
  // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an inconsistent archive is refused
  // here.
  zip_t* archive = zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + fileName);
  return ReadArchive(archive);
}

TKPackage ReadPackageBytes(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from bytes, which must
  // therefore outlive the archive. ReadArchive closes the archive before it returns.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) throw std::runtime_error("buffer source");
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    // The archive takes over the source only when the open succeeds; after a failure it must still
    // be freed here.
    zip_source_free(source);
    throw std::runtime_error("not a ZIP package");
  }
  return ReadArchive(archive);
}

TKPackage SavedPackage(const TKelvane& workbook, const std::vector<int32_t>& sheetIndexes,
                       const std::vector<std::string>& sheetNames) {
  TMemoryStream stream;
  if (SaveXLSXToStream(workbook, &stream, sheetIndexes, sheetNames) != 0)
    throw std::runtime_error("not saved");
  // The temporary string lives until the end of this full expression, which covers the whole read.
  return ReadPackageBytes(std::string(stream.Bytes()));
}

std::string WellFormednessError(const std::string& xml) {
  // The parser options forbid network access and stop libxml2 printing its complaints; the last
  // error is still recorded for the lookup below.
  xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "part.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document != nullptr) {
    xmlFreeDoc(document);
    return "";
  }
  const xmlError* error = xmlGetLastError();
  // The fixed text keeps the result non-empty when libxml2 has no message, since callers take an
  // empty string as success.
  return error != nullptr && error->message != nullptr ? error->message : "not well-formed";
}

void FillGridWideSheet(TKSheet& sheet, const std::string& name) {
  sheet.SetName(name);
  sheet.SetColumnCount(16384);
  sheet.SetRowCount(2);
  sheet.Cell(0, 0)->SetData("first");
  // Cell takes the column first and both indexes count from 0, so (16383, 1) is XFD2.
  sheet.Cell(16383, 1)->SetData("last");
}

void BuildFeatureWorkbook(TKelvane& workbook) {
  TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  properties.SetAuthor("Ann Author");
  properties.SetLastAuthor("Bob Last");
  properties.SetCompany("Kelvane & Co");
  // Whole days since 1899-12-30 plus the time as a fraction: 03:04:05 is 11045 seconds, and 11045
  // / 86400 is about 0.127836.
  properties.SetCreated(46024.12783564815);  // 2026-01-02 03:04:05

  TKStyles& styles = workbook.Styles();
  // The count comes first because the indexes 0 to 4 used below, and by the cells' style
  // arguments, refer to these five styles.
  styles.SetCount(5);
  TKStyle& header = styles.Items(0);  // bold, centred, pale yellow, thin frame
  header.Font().SetStyle(TFontStyles{fsBold});
  header.Font().SetName("Arial");
  // Colours are written blue, green, red from the high byte down: pale yellow is 0xCCFFFF here,
  // and 0x0000FF further down is red.
  header.SetBGColor(0xCCFFFF);
  header.SetCellPattern(KPSolid);
  header.Alignment().SetHorizontal(KHCenter);
  for (int32_t edge = 0; edge < 4; ++edge) {
    header.Border().Edge(edge)->SetLineStyle(KLContinuous);
    header.Border().Edge(edge)->SetWeight(1);
  }
  styles.Items(1).SetNumberFormat("0.00");
  TKStyle& wrapped = styles.Items(2);
  wrapped.Alignment().SetWrapText(true);
  wrapped.Alignment().SetVertical(KVTop);
  TKStyle& red = styles.Items(3);  // red italic text on a grey pattern, rotated
  red.Font().SetColor(0x0000FF);
  red.Font().SetStyle(TFontStyles{fsItalic, fsUnderline});
  red.Font().SetSize(14);
  red.SetCellPattern(KPGray50);
  red.SetPatternColor(0x808080);
  red.SetBGColor(0xFFFFFF);
  red.Alignment().SetRotate(45);
  red.SetProtect(false);
  styles.Items(4).SetNumberFormat("yyyy-mm-dd");

  workbook.Sheets().SetCount(2);
  TKSheet& report = *workbook.Sheets().Sheet(0);
  report.SetName("Report");
  report.SetColumnCount(6);
  report.SetRowCount(6);
  // Fills one cell, column before row, and returns it so that a formula, comment or link can be
  // added. Where a formula is set, data holds its result: B3 is "3" for =B2*2 because B2 is 1.5.
  auto set = [&report](int32_t c, int32_t r, const char* data, TKCellType type = KLString,
                       int32_t style = -1) {
    TKCell& cell = *report.Cell(c, r);
    cell.SetData(data);
    cell.SetCellType(type);
    cell.SetCellStyle(style);
    return &cell;
  };
  const char* headers[] = {"Name", "Value", "Flag", "When", "Note"};
  for (int32_t c = 0; c < 5; ++c)
    set(c, 0, headers[c], KLString, 0);
  set(0, 1, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // Привет
  set(1, 1, "1.5", KLNumber, 1);
  set(2, 1, "True", KLBoolean);
  set(3, 1, "2011-03-14T09:05:03", KLDateTime);
  set(4, 1, "Line one\nLine two", KLString, 2);
  set(0, 2, "Sum", KLString, 3);
  set(1, 2, "3", KLNumber)->SetFormula("=B2*2");
  set(2, 2, "False", KLBoolean);
  set(3, 2, "2026-01-02", KLDateTime, 4);
  set(4, 2, "  spaced  ");
  TKCell* commented = set(0, 3, "Commented");
  commented->SetComment("Check this\nplease");
  commented->SetCommentAuthor("Anna");
  commented->SetShowComment(true);
  commented->SetAlwaysShowComment(true);
  set(1, 3, "1.23456789", KLNumber);
  TKCell* link = set(4, 3, "Example");
  link->SetHRef("https://example.org/a?b=1&c=2");
  link->SetHRefScreenTip("Open\nit");
  set(0, 4, "Merged");
  // Covers A5 and B5, so the next value in this row goes to column 2.
  report.MergeCells().AddRectXY(0, 4, 1, 4);
  set(2, 4, "#DIV/0!", KLError);
  set(3, 4, "Namex", KLString)->SetFormula("=A1&\"x\"");
  set(4, 4, "<B>Bold</B> and <I>italic</I>");
  set(0, 5, "Hidden");
  set(5, 5, "hidden column");
  // F6 lies in both the hidden row and the hidden column, while A6 is hidden by its row alone.
  report.Rows(5)->SetHidden(true);
  report.Columns(5)->SetHidden(true);
  report.Rows(2)->SetHeight(30);
  report.Columns(2)->SetWidth(100);
  report.Rows(3)->SetPageBreak(true);
  report.SetTabColor(0x0000FF);
  TKSheetOptions& options = report.SheetOptions();
  options.SetPortraitOrientation(false);
  options.SetPaperSize(8);
  options.SetStartPageNumber(3);
  options.SetMarginLeft(10);
  options.SetHeaderData("&CReport");
  options.SetFooterData("Page &P");

  TKSheet& data = *workbook.Sheets().Sheet(1);
  // The ampersand and angle brackets have to be escaped wherever the name is written into XML.
  data.SetName("Data & <more>");
  data.SetColumnCount(3);
  data.SetRowCount(2);
  data.Cell(0, 0)->SetData("x");
  data.Cell(1, 0)->SetData("y");
  data.Cell(0, 1)->SetData("10");
  data.Cell(0, 1)->SetCellType(KLNumber);
  data.Cell(1, 1)->SetData("-2,5");  // a decimal comma
  data.Cell(1, 1)->SetCellType(KLNumber);
  // A2 holds 10, so the formula's result is the -7.5 stored as data.
  data.Cell(2, 1)->SetFormula("=A2*-0.75");
  data.Cell(2, 1)->SetData("-7.5");
  data.Cell(2, 1)->SetCellType(KLNumber);
  data.SetProtected(true);
  data.SetRightToLeft(true);
  data.SheetOptions().SetActiveCol(1);
  data.SheetOptions().SetActiveRow(1);
  data.SetSelected(true);
}

}  // namespace kelvane::xlsxtest
