/*
 * Gives the ODS tests what they compare: member texts written to memory, ZIP packages read back
 * entry by entry, and a sample workbook. The text helpers run one writer each on a memory stream
 * and turn a nonzero result into an exception, so a test does not go on with a partial text.
 * ReadZip combines two passes over the same file, libzip for the contents and a small parser for
 * two directory fields, and joins them by position. The workbook is built styles first, then two
 * sheets whose cells refer to those styles by index.
 */
#include "ods_test_support.h"

#include <stdlib.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvane::odstest {

namespace {

using MemberWriter = int32_t (*)(const TKelvane&, TStream*, const TTextConverter&,
                                 const std::string&, const std::string&);

// Serves the writers that share the MemberWriter signature: styles, meta and settings. Content
// also needs sheet lists and the manifest takes no workbook, so ContentOf and ManifestOf call
// their writers directly.
std::string MemberOf(MemberWriter write, const TKelvane& workbook) {
  TMemoryStream stream;
  if (write(workbook, &stream, {}, "UTF-8", "") != 0) throw std::runtime_error("member refused");
  return std::string(stream.Bytes());
}

}  // namespace

std::string ContentOf(const TKelvane& workbook, const std::vector<int32_t>& sheetIndexes,
                      const std::vector<std::string>& sheetNames) {
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  // Turns the caller's selection into the two lists that WriteODSContent takes, so it has to run
  // before the writer.
  PrepareSheetLists(workbook, sheetIndexes, sheetNames, indexes, names, count);
  TMemoryStream stream;
  if (WriteODSContent(workbook, &stream, indexes, names, {}, "UTF-8", "") != 0)
    throw std::runtime_error("save refused");
  return std::string(stream.Bytes());
}

std::string StylesOf(const TKelvane& workbook) {
  return MemberOf(WriteODSStyles, workbook);
}
std::string MetaOf(const TKelvane& workbook) {
  return MemberOf(WriteODSMeta, workbook);
}
std::string SettingsOf(const TKelvane& workbook) {
  return MemberOf(WriteODSSettings, workbook);
}

std::string ManifestOf() {
  TMemoryStream stream;
  if (WriteODSManifest(&stream, {}, "UTF-8", "") != 0) throw std::runtime_error("save refused");
  return std::string(stream.Bytes());
}

std::string CellStylePropertiesOf(const TKelvane& workbook, int32_t styleIndex, bool writeAll) {
  // Declared outside the block below so that it outlives the writer, which is finished and
  // destroyed before the bytes are read.
  TMemoryStream stream;
  {
    TKsspXMLWriter writer;
    writer.SetTabLength(1);
    writer.StartToStream(&stream);
    WriteODSCellStyleProperties(workbook, writer, styleIndex, writeAll);
    writer.Attributes().Clear();
    writer.Finish();
  }
  return std::string(stream.Bytes());
}

std::vector<std::string> ValuesBetween(const std::string& text, const std::string& before,
                                       const std::string& after) {
  std::vector<std::string> values;
  // The search goes on one character after the last hit, not after the value found, so overlapping
  // hits count too. With before "aa" and after "b", the text "aaab" gives "a" for the hit at 0 and
  // an empty value for the hit at 1.
  for (std::size_t at = text.find(before); at != std::string::npos;
       at = text.find(before, at + 1)) {
    const std::size_t from = at + before.size();
    const std::size_t to = text.find(after, from);
    // With no closing text after this hit there is none after a later hit either, so the search
    // can end. The unclosed value is left out.
    if (to == std::string::npos) break;
    values.push_back(text.substr(from, to - from));
  }
  return values;
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps every byte as stored. CentralDirectoryFields works with file offsets, which
  // a line-end conversion would shift.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  // For an empty file this sets the fail state of bytes, which does not throw here, and the result
  // is an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-ods-XXXXXX").string();
  // mkdtemp replaces the six X characters in place and creates the folder, so it needs a writable
  // buffer, and pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

// CRC-32 as ZIP entries store it, so the result can be compared with ZipEntry::crc. The start
// value 0 is also the result for empty input, and crc32_z takes the length as a size_t.
uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

TempDir::~TempDir() {
  // The overload with an error code reports a failed removal there instead of throwing, since an
  // exception leaving a destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Reads size bytes, at most 4, starting with the last one, which is the most significant. The
// bytes 50 4B 05 06 grow from 0x06 over 0x0605 and 0x06054B to 0x06054B50. The cast to unsigned
// char keeps bytes from 0x80 up from being sign-extended, and at() throws when a position lies
// past the end.
uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

// The two values of one directory entry that ReadZip takes from the raw bytes and adds to what
// libzip reported.
struct DirectoryFields {
  uint16_t versionNeeded;
  uint16_t flags;
};

// The version needed and general purpose flags of each central directory entry (the
// archive has no comment).
std::vector<DirectoryFields> CentralDirectoryFields(const std::string& bytes) {
  // Without an archive comment the end record is exactly the last 22 bytes, so no backward search
  // for its signature is needed.
  const std::size_t end = bytes.size() - 22;
  if (LittleEndian(bytes, end, 4) != 0x06054b50) throw std::runtime_error("no end record");
  // The end record holds the total number of entries at offset 10 and the file offset of the first
  // directory entry at offset 16.
  const uint32_t count = LittleEndian(bytes, end + 10, 2);
  std::size_t at = LittleEndian(bytes, end + 16, 4);
  std::vector<DirectoryFields> fields;
  for (uint32_t i = 0; i < count; ++i) {
    // The signature is checked for each entry, so a wrong step from the previous one shows up here
    // instead of giving meaningless fields.
    if (LittleEndian(bytes, at, 4) != 0x02014b50) throw std::runtime_error("bad directory");
    fields.push_back({static_cast<uint16_t>(LittleEndian(bytes, at + 6, 2)),
                      static_cast<uint16_t>(LittleEndian(bytes, at + 8, 2))});
    // An entry has 46 fixed bytes followed by its name, extra field and comment, whose lengths
    // stand at offsets 28, 30 and 32. For "content.xml" with neither extra field nor comment the
    // step is 46 + 11 = 57 bytes.
    at += 46 + LittleEndian(bytes, at + 28, 2) + LittleEndian(bytes, at + 30, 2) +
          LittleEndian(bytes, at + 32, 2);
  }
  return fields;
}

}  // namespace

std::vector<ZipEntry> ReadZip(const std::string& fileName) {
  int code = 0;
  zip_t* archive = zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) throw std::runtime_error("cannot open ZIP " + fileName);
  std::vector<ZipEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    ZipEntry entry;
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    entry.name = stat.name;
    entry.method = stat.comp_method;
    entry.compressedSize = stat.comp_size;
    entry.crc = stat.crc;
    zip_file_get_external_attributes(archive, i, 0, &entry.opsys, &entry.attributes);
    // The buffer gets its full uncompressed size first because zip_fread writes straight into it.
    // A short read counts as a failure below, just like an error result.
    entry.bytes.resize(stat.size);
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    if (file == nullptr ||
        zip_fread(file, entry.bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
      throw std::runtime_error("cannot read entry " + entry.name);
    zip_fclose(file);
    entries.push_back(std::move(entry));
  }
  // Closes the archive without writing anything back. The entries own copies of their names and
  // bytes, so they stay valid.
  zip_discard(archive);
  const std::vector<DirectoryFields> fields = CentralDirectoryFields(ReadFile(fileName));
  // The loop below pairs both lists by index, which needs equal lengths.
  if (fields.size() != entries.size()) throw std::runtime_error("entry count differs");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].versionNeeded = fields[i].versionNeeded;
    entries[i].flags = fields[i].flags;
  }
  return entries;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& MemberNames() {
  static const std::vector<std::string> names = {"content.xml", "meta.xml", "settings.xml",
                                                 "styles.xml", "META-INF/manifest.xml"};
  return names;
}

namespace {

// Fills one cell, column before row. The default style -1 selects none of the styles that
// BuildStyles makes.
void SetText(TKSheet& sheet, int32_t c, int32_t r, const std::string& data,
             TKCellType type = KLString, int32_t style = -1) {
  TKCell* cell = sheet.Cell(c, r);
  cell->SetData(data);
  cell->SetCellType(type);
  cell->SetCellStyle(style);
}

// Sets up the three styles that the report sheet uses by index: 0 for the header row, 1 for the
// merged cell and 2 for the number with a comma. A change in their order has to be followed in
// BuildReportSheet.
void BuildStyles(TKelvane& workbook) {
  TKStyles& styles = workbook.Styles();
  styles.SetCount(3);
  TKBorderStyle thin;
  thin.SetLineStyle(KLContinuous);
  thin.SetWeight(1);
  TKStyle& header = styles.Items(0);
  for (int32_t edge = 0; edge < 4; ++edge)
    header.Border().SetEdge(edge, &thin);
  header.Font().SetStyle(TFontStyles{fsBold});
  header.SetBGColor(0x00CCFFFF);
  header.Alignment().SetHorizontal(KHCenter);

  TKBorderStyle thick;
  thick.SetLineStyle(KLDouble);
  thick.SetWeight(3);
  thick.SetColor(0x00FF0000);
  TKStyle& rotated = styles.Items(1);
  rotated.Border().SetLeft(&thick);
  rotated.Alignment().SetRotate(45);
  rotated.Alignment().SetVertical(KVCenter);
  rotated.Font().SetName("Liberation Serif");
  rotated.Font().SetSize(12);
  rotated.Font().SetColor(0x000000FF);
  rotated.Font().SetStyle(TFontStyles{fsItalic});

  TKStyle& open = styles.Items(2);
  open.SetProtect(false);
  open.Font().SetStyle(TFontStyles{fsUnderline, fsStrikeOut});
  open.Alignment().SetHorizontal(KHRight);
  open.Alignment().SetShrinkToFit(true);
}

// Columns and rows are counted from 0 here, while formulas use cell names: column 1, row 2 is B3.
void BuildReportSheet(TKSheet& sheet) {
  sheet.SetName("Report");
  sheet.SetColumnCount(4);
  sheet.SetRowCount(6);
  sheet.Columns(3)->SetWidth(120);
  sheet.Columns(2)->SetPageBreak(true);
  sheet.Rows(0)->SetHeight(20);
  sheet.Rows(0)->SetStyleID(0);
  sheet.Rows(3)->SetPageBreak(true);
  sheet.Rows(5)->SetHidden(true);
  const char* headers[] = {"Name", "Value", "Flag", "Note"};
  for (int32_t c = 0; c < 4; ++c)
    SetText(sheet, c, 0, headers[c], KLString, 0);
  SetText(sheet, 0, 1, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // Привет
  SetText(sheet, 1, 1, "1,5", KLNumber, 2);
  SetText(sheet, 2, 1, "1", KLBoolean);
  SetText(sheet, 3, 1, "Line one\r\nLine two");
  SetText(sheet, 0, 2, "Sum");
  SetText(sheet, 1, 2, "3", KLNumber);
  // The cell keeps both a formula and its value: B2 holds "1,5", so twice that is the "3" set
  // above.
  sheet.Cell(1, 2)->SetFormula("of:=[.B2]*2");
  SetText(sheet, 2, 2, "0", KLBoolean);
  SetText(sheet, 3, 2, "Example");
  // The & in the address has to be escaped in the XML that is written.
  sheet.Cell(3, 2)->SetHRef("https://example.org/a?b=1&c=2");
  sheet.Cell(3, 2)->SetHRefScreenTip("Not written");
  SetText(sheet, 0, 3, "Commented");
  TKCell* commented = sheet.Cell(0, 3);
  commented->SetShowComment(true);
  commented->SetAlwaysShowComment(true);
  commented->SetComment("Check this\nplease");
  commented->SetCommentAuthor("Anna");
  SetText(sheet, 1, 3, "1.23456789", KLNumber);
  SetText(sheet, 0, 4, "Merged", KLString, 1);
  // Covers columns 0 to 1 of row 4, which is A5:B5. The text belongs to the top left cell.
  sheet.MergeCells().AddRectXY(0, 4, 1, 4);
  SetText(sheet, 2, 4, "2011-03-14", KLDateTime);
  SetText(sheet, 0, 5, "Hidden");
}

void BuildDataSheet(TKSheet& sheet) {
  // All three of &, < and > in the name need escaping wherever the sheet name goes into XML.
  sheet.SetName("Data & <more>");
  sheet.SetColumnCount(3);
  sheet.SetRowCount(2);
  sheet.SetProtected(true);
  SetText(sheet, 0, 0, "x");
  SetText(sheet, 1, 0, "y");
  SetText(sheet, 0, 1, "10", KLNumber);
  SetText(sheet, 1, 1, "-2.5", KLNumber);
  SetText(sheet, 2, 1, "7.5", KLNumber);
  // The stored value 7.5 agrees with the formula: A2 is 10 and B2 is -2.5.
  sheet.Cell(2, 1)->SetFormula("of:=[.A2]+[.B2]");
}

}  // namespace

void BuildRichWorkbook(TKelvane& workbook) {
  // 14 March 2011, 09:11:15 (a fraction exact in binary).
  workbook.DocumentProperties().SetCreated(40616.3828125);
  BuildStyles(workbook);
  // Creates both sheets before they are fetched by index below.
  workbook.Sheets().SetCount(2);
  BuildReportSheet(*workbook.Sheets().Sheet(0));
  BuildDataSheet(*workbook.Sheets().Sheet(1));
}

}  // namespace kelvane::odstest
