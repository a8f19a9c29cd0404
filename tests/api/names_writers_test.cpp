// What each writer makes of the defined names and the print settings when a save writes
// some sheets under other names: a sheet's names go with it, under its position, and the
// print area and titles name the sheet as written.
#include <gtest/gtest.h>

#include <kelvane/kelvane.h>

#include <string>

#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// Sheets "First" and "Second"; workbook name Rate, a name on each sheet, First prints B2:C3
// with column A repeated, Second repeats rows 1 and 2.
void BuildTwoSheets(TKelvane& workbook) {
  // The two sheets differ in every setting, so a name or print range that lands on the wrong sheet
  // shows up in the output.
  workbook.Sheets().SetCount(2);
  for (int32_t i = 0; i < 2; ++i) {
    TKSheet& sheet = *workbook.Sheets().Sheet(i);
    sheet.SetName(i == 0 ? "First" : "Second");
    sheet.SetColumnCount(3);
    sheet.SetRowCount(3);
  }
  workbook.DefinedNames().Add("Rate", "=0.2");
  // The third argument is the sheet's position from 0; Rate has none and belongs to the workbook.
  workbook.DefinedNames().Add("OnFirst", "=First!$A$1", 0);
  // Written in R1C1 form and hidden, so the tests see how each writer converts the reference:
  // R1C1:R2C2 is $A$1:$B$2.
  workbook.DefinedNames().Add("OnSecond", "=Second!R1C1:R2C2", 1, true);
  TKSheetOptions& first = workbook.Sheets().Sheet(0)->SheetOptions();
  // Positions count from 0, so columns 1 to 2 and rows 1 to 2 are B2:C3.
  first.SetPrintArea({1, 1, 2, 2});
  first.SetPrintTitleColumns(0, 0);
  workbook.Sheets().Sheet(1)->SheetOptions().SetPrintTitleRows(0, 1);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(NamesWriters, XLSXWritesTheNamesOfTheWrittenSheetsByPosition) {
  TKelvane workbook;
  BuildTwoSheets(workbook);
  const std::string all = xlsxtest::SavedPackage(workbook).Part("xl/workbook.xml");
  // Matched as one string, which fixes the order as well: the workbook's name, the sheets' own
  // names, then the print area and the titles. The formulas lose their leading equals sign.
  EXPECT_TRUE(Contains(all,
                       "<definedNames><definedName name=\"Rate\">0.2</definedName>"
                       "<definedName name=\"OnFirst\" localSheetId=\"0\">First!$A$1</definedName>"
                       "<definedName name=\"OnSecond\" localSheetId=\"1\" hidden=\"1\">"
                       "Second!$A$1:$B$2</definedName>"
                       "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
                       "First!$B$2:$C$3</definedName>"
                       "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">"
                       "First!$A:$A</definedName>"
                       "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">"
                       "Second!$1:$2</definedName></definedNames>"))
      << all;
  // Writes only the sheet at position 1, under another name. It becomes the first sheet of the
  // file, so its localSheetId turns from 1 into 0.
  const std::string second =
      xlsxtest::SavedPackage(workbook, {1}, {"Made up"}).Part("xl/workbook.xml");
  EXPECT_FALSE(Contains(second, "OnFirst")) << second;
  EXPECT_FALSE(Contains(second, "Print_Area")) << second;
  EXPECT_TRUE(Contains(second, "<definedName name=\"OnSecond\" localSheetId=\"0\" hidden=\"1\">"))
      << second;
  // The titles are built from the name as written, and its space calls for quotes, which appear
  // escaped in the XML.
  EXPECT_TRUE(Contains(second, "&apos;Made up&apos;!$1:$2")) << second;
}

TEST(NamesWriters, XLSXWithoutNamesHasNoDefinedNames) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  // The text is also part of "definedNames", so an empty list element would fail here too.
  EXPECT_FALSE(Contains(xlsxtest::SavedPackage(workbook).Part("xl/workbook.xml"), "definedName"));
}

TEST(NamesWriters, SpreadsheetMLWritesWorkbookNamesBeforeTheSheetsAndSheetNamesInThem) {
  TKelvane workbook;
  BuildTwoSheets(workbook);
  TMemoryStream stream;
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &stream, {1}, {"Made up"}), 0);
  std::string xml;
  for (const char ch : stream.Bytes())
    if (ch != '\r') xml += ch;  // lines end with CR LF
  const std::size_t names =
      xml.find("<Names>\n  <NamedRange ss:Name=\"Rate\" ss:RefersTo=\"=0.2\"/>");
  // OnSecond keeps its formula as given, still naming Second, while Print_Titles names the sheet
  // as written. Rows 0 to 1 become R1:R2. The string runs on to the table's tag, so the names must
  // stand directly before it.
  const std::size_t sheet = xml.find(
      "<Worksheet ss:Name=\"Made up\">\n  <Names>\n"
      "   <NamedRange ss:Name=\"OnSecond\" "
      "ss:RefersTo=\"=Second!R1C1:R2C2\" ss:Hidden=\"1\"/>\n"
      "   <NamedRange ss:Name=\"Print_Titles\" "
      "ss:RefersTo=\"=&apos;Made up&apos;!R1:R2\"/>\n  </Names>\n  <Table");
  EXPECT_NE(names, std::string::npos) << xml;
  EXPECT_NE(sheet, std::string::npos) << xml;
  // Position tells the scopes apart: the workbook's names come before the first sheet, a sheet's
  // own inside it.
  EXPECT_LT(names, sheet);
  EXPECT_FALSE(Contains(xml, "OnFirst"));
}

TEST(NamesWriters, ODSWritesRangesExpressionsPrintRangesAndHeaderGroups) {
  TKelvane workbook;
  BuildTwoSheets(workbook);
  TempFolder folder;
  ASSERT_EQ(SaveODSToFolder(workbook, folder.Path()), 0);
  const std::string content = ReadFile(folder.File("content.xml"));
  // The second corner has no sheet name, only the dot before the cell.
  EXPECT_TRUE(Contains(content, "table:print-ranges=\"$First.$B$2:.$C$3\"")) << content;
  // The header columns come from the first sheet and the header rows from the second, as only
  // those titles are set.
  EXPECT_TRUE(Contains(content, "<table:table-header-columns>")) << content;
  EXPECT_TRUE(Contains(content, "<table:table-header-rows>")) << content;
  // A reference to cells becomes a named range, with its R1C1 form turned into an address; the
  // constant below becomes a named expression, based at the first sheet's A1.
  EXPECT_TRUE(Contains(content,
                       "<table:named-range table:name=\"OnSecond\" "
                       "table:base-cell-address=\"$Second.$A$1\" "
                       "table:cell-range-address=\"$Second.$A$1:.$B$2\"/>"))
      << content;
  EXPECT_TRUE(Contains(content,
                       "<table:named-expression table:name=\"Rate\" "
                       "table:base-cell-address=\"$First.$A$1\" "
                       "table:expression=\"of:=0.2\"/>"))
      << content;
  // The title rows of the second sheet and no more.
  const std::size_t second = content.find("table:name=\"Second\"");
  // Searching from the sheet's name onwards keeps the count inside the second sheet.
  const std::size_t header = content.find("<table:table-header-rows>", second);
  const std::size_t end = content.find("</table:table-header-rows>", header);
  std::size_t rows = 0;
  // The space at the end of the search text keeps out longer tag names such as table-rows. When no
  // row is left, find returns npos, which is never less than end, so the loop stops.
  for (std::size_t at = header; (at = content.find("<table:table-row ", at + 1)) < end;)
    ++rows;
  EXPECT_EQ(rows, 2u);
}

}  // namespace
}  // namespace kelvane
