// Defined names of the workbook and of a sheet, used in formulas, and the print area and
// titles, written in every format and read back: openpyxl and SheetJS read the .xlsx file;
// LibreOffice computes the formulas of every format (CSV) and converts it to .xlsx, which
// openpyxl reads; Gnumeric reads every format into its own (tests/readers/read_gnumeric.py);
// jing checks the ODS members.
#include <gtest/gtest.h>

#include <kelvane/kelvane.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "tests/support/readers.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ReadBack;
using testsupport::Reader;
using testsupport::ReadFile;
using testsupport::ShellQuoted;
using testsupport::TempFolder;
using testsupport::ValueOf;

bool RunShell(const std::string& command, const std::string& log) {
  return std::system((command + " >" + ShellQuoted(log) + " 2>&1").c_str()) == 0;
}

void SetNumber(TKSheet& sheet, int32_t c, int32_t r, const char* value) {
  sheet.Cell(c, r)->SetData(value);
  sheet.Cell(c, r)->SetCellType(KLNumber);
}

// "Data" holds prices in A2:A4 and C2 = SUM(Prices)*Rate (60 * 0.2); "My sheet" has a name
// of its own, Local = its A1 (5), and A2 = Local*3, A3 = Doubled (2*Rate). The formulas
// carry no results, so every reader computes them. One name is hidden. Data prints A1:C4
// with its first row and column on every page, "My sheet" its first two rows.
void BuildNamesWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(2);
  TKSheet& data = *workbook.Sheets().Sheet(0);
  data.SetName("Data");
  data.SetColumnCount(3);
  data.SetRowCount(4);
  data.Cell(0, 0)->SetData("Price");
  SetNumber(data, 0, 1, "10");
  SetNumber(data, 0, 2, "20");
  SetNumber(data, 0, 3, "30");
  data.Cell(2, 1)->SetFormula("=SUM(Prices)*Rate");
  data.Cell(2, 1)->SetCellType(KLNumber);
  TKSheet& mine = *workbook.Sheets().Sheet(1);
  mine.SetName("My sheet");
  mine.SetColumnCount(1);
  mine.SetRowCount(3);
  SetNumber(mine, 0, 0, "5");
  mine.Cell(0, 1)->SetFormula("=Local*3");
  mine.Cell(0, 1)->SetCellType(KLNumber);
  mine.Cell(0, 2)->SetFormula("=Doubled");
  mine.Cell(0, 2)->SetCellType(KLNumber);
  TKDefinedNames& names = workbook.DefinedNames();
  names.Add("Prices", "=Data!$A$2:$A$4");
  names.Add("Rate", "=0.2");
  names.Add("Doubled", "=2*Rate");
  names.Add("Secret", "=42", kWorkbookScope, true);
  names.Add("Local", "='My sheet'!$A$1", 1);
  data.SheetOptions().SetPrintArea({0, 0, 2, 3});
  data.SheetOptions().SetPrintTitleRows(0, 0);
  data.SheetOptions().SetPrintTitleColumns(0, 0);
  mine.SheetOptions().SetPrintTitleRows(0, 1);
}

class NamesReaders : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    TKelvane workbook;
    BuildNamesWorkbook(workbook);
    ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, folder_->File("sml.xml")), 0);
    ASSERT_EQ(SaveODSToFile(workbook, folder_->File("ods.ods")), 0);
    ASSERT_EQ(SaveXLSXToFile(workbook, folder_->File("xlsx.xlsx")), 0);
    const std::string files = ShellQuoted(folder_->File("sml.xml")) + " " +
                              ShellQuoted(folder_->File("ods.ods")) + " " +
                              ShellQuoted(folder_->File("xlsx.xlsx"));
    const std::string office = "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                               folder_->File("profile") + " --headless --convert-to ";
    const std::string log = folder_->File("office.log");
    // Token 12 = -1: every sheet into a CSV file of its own, named after the sheet.
    ASSERT_TRUE(RunShell(office +
                             "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,"
                             "false,false,-1' --outdir " +
                             ShellQuoted(folder_->File("csv")) + " " + files,
                         log))
        << ReadFile(log);
    ASSERT_TRUE(RunShell(office + "xlsx --outdir " + ShellQuoted(folder_->File("office")) + " " +
                             ShellQuoted(folder_->File("sml.xml")) + " " +
                             ShellQuoted(folder_->File("ods.ods")),
                         log))
        << ReadFile(log);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> NamesReaders::folder_;

// The names reach the formulas: LibreOffice computes every one from every format.
TEST_F(NamesReaders, LibreOfficeComputesFormulasThroughTheNames) {
  for (const std::string format : {"sml", "ods", "xlsx"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(ReadFile(folder_->File("csv/" + format + "-Data.csv")),
              "Price,,\n10,,12\n20,,\n30,,\n");
    EXPECT_EQ(ReadFile(folder_->File("csv/" + format + "-My sheet.csv")), "5\n15\n0.4\n");
  }
}

TEST_F(NamesReaders, OpenpyxlReadsNamesScopesAndPrintSettings) {
  const auto items = ReadBack(Reader::Openpyxl, folder_->File("xlsx.xlsx"));
  EXPECT_EQ(ValueOf(items, "!warning"), "<missing>");
  EXPECT_EQ(ValueOf(items, "!name.Prices"), "Data!$A$2:$A$4");
  EXPECT_EQ(ValueOf(items, "!name.Rate"), "0.2");
  EXPECT_EQ(ValueOf(items, "!name.Doubled"), "2*Rate");
  EXPECT_EQ(ValueOf(items, "!name.Secret"), "42");
  EXPECT_EQ(ValueOf(items, "!name.Secret.hidden"), "true");
  EXPECT_EQ(ValueOf(items, "!name.Rate.hidden"), "<missing>");
  EXPECT_EQ(ValueOf(items, "My sheet!name.Local"), "'My sheet'!$A$1");
  EXPECT_EQ(ValueOf(items, "!name.Local"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Data!print.area"), "['$A$1:$C$4']");
  EXPECT_EQ(ValueOf(items, "Data!print.titleRows"), "$1:$1");
  EXPECT_EQ(ValueOf(items, "Data!print.titleColumns"), "$A:$A");
  EXPECT_EQ(ValueOf(items, "My sheet!print.titleRows"), "$1:$2");
  EXPECT_EQ(ValueOf(items, "My sheet!print.titleColumns"), "<missing>");
  EXPECT_EQ(ValueOf(items, "My sheet!print.area"), "<missing>");
}

TEST_F(NamesReaders, SheetJSReadsNamesAndScopes) {
  const auto items = ReadBack(Reader::SheetJS, folder_->File("xlsx.xlsx"));
  EXPECT_EQ(ValueOf(items, "!name.Prices"), "Data!$A$2:$A$4");
  EXPECT_EQ(ValueOf(items, "!name.Doubled"), "2*Rate");
  EXPECT_EQ(ValueOf(items, "My sheet!name.Local"), "'My sheet'!$A$1");
  EXPECT_EQ(ValueOf(items, "Data!name._xlnm.Print_Area"), "Data!$A$1:$C$4");
  EXPECT_EQ(ValueOf(items, "Data!name._xlnm.Print_Titles"), "Data!$A:$A,Data!$1:$1");
}

// LibreOffice keeps every name with its scope. From ODS the print area and titles are its
// own; from SpreadsheetML it keeps Print_Area and Print_Titles as names of the sheet
// without printing by them. ODS has no hidden names, and LibreOffice shows hidden ones.
TEST_F(NamesReaders, LibreOfficeKeepsTheNamesOfODSAndSpreadsheetML) {
  for (const char* file : {"office/ods.xlsx", "office/sml.xlsx"}) {
    SCOPED_TRACE(file);
    const auto items = ReadBack(Reader::Openpyxl, folder_->File(file));
    EXPECT_EQ(ValueOf(items, "!name.Prices"), "Data!$A$2:$A$4");
    EXPECT_EQ(ValueOf(items, "!name.Rate"), "0.2");
    EXPECT_EQ(ValueOf(items, "!name.Doubled"), "2*Rate");
    EXPECT_EQ(ValueOf(items, "!name.Secret"), "42");
    EXPECT_EQ(ValueOf(items, "My sheet!name.Local"), "'My sheet'!$A$1");
  }
  const auto ods = ReadBack(Reader::Openpyxl, folder_->File("office/ods.xlsx"));
  EXPECT_EQ(ValueOf(ods, "Data!print.area"), "['$A$1:$C$4']");
  EXPECT_EQ(ValueOf(ods, "Data!print.titleRows"), "$1:$1");
  EXPECT_EQ(ValueOf(ods, "Data!print.titleColumns"), "$A:$A");
  EXPECT_EQ(ValueOf(ods, "My sheet!print.titleRows"), "$1:$2");
  const auto sml = ReadBack(Reader::Openpyxl, folder_->File("office/sml.xlsx"));
  EXPECT_EQ(ValueOf(sml, "Data!name.Print_Area"), "Data!$A$1:$C$4");
  EXPECT_EQ(ValueOf(sml, "Data!name.Print_Titles"), "Data!$A:$A,Data!$1:$1");
  EXPECT_EQ(ValueOf(sml, "My sheet!name.Print_Titles"), "'My sheet'!$1:$2");
}

// Gnumeric reads the names of ODS and .xlsx; of SpreadsheetML only those that name no
// sheet, since it reads the names before the sheets, and no sheet's own. Of print titles
// it takes rows or columns, not both.
TEST_F(NamesReaders, GnumericReadsTheNames) {
  std::map<std::string, std::string> items;
  for (const char* file : {"sml.xml", "ods.ods", "xlsx.xlsx"})
    items.merge(ReadBack(Reader::Gnumeric, folder_->File(file)));
  for (const std::string file : {"ods.ods|", "xlsx.xlsx|"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ValueOf(items, file + "!name.Prices"), "Data!$A$2:$A$4");
    EXPECT_EQ(ValueOf(items, file + "!name.Doubled"), "2*Rate");
    EXPECT_EQ(ValueOf(items, file + "!name.Secret"), "42");
    EXPECT_EQ(ValueOf(items, file + "My sheet!name.Local"), "'My sheet'!$A$1");
    EXPECT_EQ(ValueOf(items, file + "Data!name.Print_Area"), "Data!$A$1:$C$4");
  }
  EXPECT_EQ(ValueOf(items, "xlsx.xlsx|My sheet!name.Print_Titles"), "'My sheet'!$A$1:$XFD$2");
  EXPECT_EQ(ValueOf(items, "sml.xml|!name.Doubled"), "2*Rate");
  EXPECT_EQ(ValueOf(items, "sml.xml|!name.Secret"), "42");
}

TEST_F(NamesReaders, ODSMembersAreValid) {
  TempFolder members;
  TKelvane workbook;
  BuildNamesWorkbook(workbook);
  ASSERT_EQ(SaveODSToFolder(workbook, members.Path()), 0);
  const std::string log = members.File("jing.log");
  for (const char* member : {"content.xml", "styles.xml"})
    EXPECT_TRUE(RunShell("jing -i " +
                             ShellQuoted(std::string(KELVANE_SOURCE_DIR) +
                                         "/tests/ods/schemas/OpenDocument-v1.2-os-schema.rng") +
                             " " + ShellQuoted(members.File(member)),
                         log))
        << member << ": " << ReadFile(log);
}

}  // namespace
}  // namespace kelvane
