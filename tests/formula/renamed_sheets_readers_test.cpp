// Sheets whose names a writer or its readers would change: every writer writes a name its
// readers accept and moves the references in formulas with it, so that LibreOffice
// computes every formula instead of showing #NAME? or #REF!.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "kelvane/kelvane.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char ch : text)
    out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// Names with a reader's forbidden characters, one past 31 characters, one in apostrophes,
// and two that differ by ASCII case only once cut.
const char* const kNames[] = {"a:b/c", "A sheet name longer than the format allows", "'quoted'",
                              "A sheet name longer than the format ALLOWS too"};

void BuildWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(5);
  for (int32_t s = 0; s < 4; ++s) {
    TKSheet& sheet = *workbook.Sheets().Sheet(s);
    sheet.SetName(kNames[s]);
    sheet.SetColumnCount(1);
    sheet.SetRowCount(1);
    sheet.Cell(0, 0)->SetData(std::to_string(s + 1));
    sheet.Cell(0, 0)->SetCellType(KLNumber);
  }
  TKSheet& sums = *workbook.Sheets().Sheet(4);
  sums.SetName("Sums");
  sums.SetColumnCount(5);
  sums.SetRowCount(1);
  for (int32_t s = 0; s < 4; ++s) {
    sums.Cell(s, 0)->SetFormula("=" + QuotedSheetName(kNames[s]) + "!A1*10");
    sums.Cell(s, 0)->SetCellType(KLNumber);
  }
  sums.Cell(4, 0)->SetFormula("=SUM(" + QuotedSheetName(kNames[0]) + "!A1:A1," +
                              QuotedSheetName(kNames[3]) + "!A1)");
  sums.Cell(4, 0)->SetCellType(KLNumber);
}

TEST(RenamedSheets, LibreOfficeComputesTheFormulasThatReferToThem) {
  TempFolder folder;
  TKelvane workbook;
  BuildWorkbook(workbook);
  ASSERT_EQ(SaveODSToFile(workbook, folder.File("book-ods.ods")), 0);
  ASSERT_EQ(SaveXLSXToFile(workbook, folder.File("book-xlsx.xlsx")), 0);
  ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, folder.File("book-xml.xml")), 0);
  const std::string out = folder.File("csv");
  const std::string log = folder.File("soffice.log");
  // Token 12 = -1: every sheet into a CSV file of its own, named after the sheet.
  const int status = std::system(
      ("'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" + folder.File("profile") +
       " --headless --convert-to "
       "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' "
       "--outdir " +
       Quoted(out) + " " + Quoted(folder.File("book-ods.ods")) + " " +
       Quoted(folder.File("book-xlsx.xlsx")) + " " + Quoted(folder.File("book-xml.xml")) + " >" +
       Quoted(log) + " 2>&1")
          .c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(log);
  for (const char* book : {"book-ods", "book-xlsx", "book-xml"}) {
    std::string line = ReadFile(out + "/" + book + "-Sums.csv");
    line = line.substr(0, line.find_first_of("\r\n"));
    EXPECT_EQ(line, "10,20,30,40,5") << book;
  }
}

}  // namespace
}  // namespace kelvane
