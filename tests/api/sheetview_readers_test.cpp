// Sheet visibility, the view and the printing options, written in every format and read
// back: openpyxl and SheetJS read the .xlsx file; LibreOffice converts to .xlsx, which
// openpyxl reads, and Gnumeric to its own format (tests/readers/read_gnumeric.py); jing
// checks the ODS members.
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

// "Shown": zoom, no grid or headings, formulas shown, fitted to 2 x 3 pages with its grid
// and headings printed; "Hidden" printed at 80%; "Secret" very hidden; "Plain" as it comes.
// "Plain" is selected, but the first sheet is hidden, so that the sheet shown first is
// decided by visibility as well as selection.
void BuildViewWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(4);
  const char* names[] = {"Hidden", "Shown", "Secret", "Plain"};
  for (int32_t i = 0; i < 4; ++i) {
    TKSheet& sheet = *workbook.Sheets().Sheet(i);
    sheet.SetName(names[i]);
    sheet.SetColumnCount(2);
    sheet.SetRowCount(2);
    sheet.Cell(0, 0)->SetData("2");
    sheet.Cell(0, 0)->SetCellType(KLNumber);
    sheet.Cell(1, 0)->SetFormula("=A1*3");
    sheet.Cell(1, 0)->SetData("6");
    sheet.Cell(1, 0)->SetCellType(KLNumber);
  }
  TKSheet& hidden = *workbook.Sheets().Sheet(0);
  hidden.SetVisibility(KSheetHidden);
  hidden.SheetOptions().SetPrintScale(80);
  TKSheetOptions& shown = workbook.Sheets().Sheet(1)->SheetOptions();
  shown.SetZoom(150);
  shown.SetShowGridLines(false);
  shown.SetShowHeadings(false);
  shown.SetShowFormulas(true);
  shown.SetFitToPages(2, 3);
  shown.SetPrintGridLines(true);
  shown.SetPrintHeadings(true);
  workbook.Sheets().Sheet(2)->SetVisibility(KSheetVeryHidden);
  workbook.Sheets().Sheet(3)->SetSelected(true);
}

// Gnumeric's keys without the file's name before them.
std::map<std::string, std::string> Prefixed(const std::map<std::string, std::string>& items,
                                            const std::string& file) {
  std::map<std::string, std::string> result;
  for (const auto& [key, value] : items)
    if (key.rfind(file + "|", 0) == 0) result[key.substr(file.size() + 1)] = value;
  return result;
}

class SheetViewReaders : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    TKelvane workbook;
    BuildViewWorkbook(workbook);
    ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, folder_->File("sml.xml")), 0);
    ASSERT_EQ(SaveODSToFile(workbook, folder_->File("ods.ods")), 0);
    ASSERT_EQ(SaveXLSXToFile(workbook, folder_->File("xlsx.xlsx")), 0);
    const std::string log = folder_->File("office.log");
    ASSERT_TRUE(RunShell(
        "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" + folder_->File("profile") +
            " --headless --convert-to xlsx --outdir " + ShellQuoted(folder_->File("office")) + " " +
            ShellQuoted(folder_->File("sml.xml")) + " " + ShellQuoted(folder_->File("ods.ods")),
        log))
        << ReadFile(log);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static std::map<std::string, std::string> Read(Reader reader, const std::string& name) {
    return ReadBack(reader, folder_->File(name));
  }

  static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> SheetViewReaders::folder_;

TEST_F(SheetViewReaders, OpenpyxlReadsEveryOptionOfTheXLSXFile) {
  const auto items = Read(Reader::Openpyxl, "xlsx.xlsx");
  EXPECT_EQ(ValueOf(items, "!warning"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Hidden!state"), "hidden");
  EXPECT_EQ(ValueOf(items, "Secret!state"), "veryHidden");
  EXPECT_EQ(ValueOf(items, "Shown!state"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Plain!state"), "<missing>");
  EXPECT_EQ(ValueOf(items, "!active"), "Plain");
  EXPECT_EQ(ValueOf(items, "Shown!view.zoom"), "150");
  EXPECT_EQ(ValueOf(items, "Shown!view.showGridLines"), "false");
  EXPECT_EQ(ValueOf(items, "Shown!view.showRowColHeaders"), "false");
  EXPECT_EQ(ValueOf(items, "Shown!view.showFormulas"), "true");
  EXPECT_EQ(ValueOf(items, "Shown!page.fit"), "2 x 3");
  EXPECT_EQ(ValueOf(items, "Shown!print.gridLines"), "true");
  EXPECT_EQ(ValueOf(items, "Shown!print.headings"), "true");
  EXPECT_EQ(ValueOf(items, "Hidden!page.scale"), "80");
  for (const std::string sheet : {"Hidden", "Plain"}) {
    for (const char* key : {"!view.zoom", "!view.showGridLines", "!view.showRowColHeaders",
                            "!view.showFormulas", "!print.gridLines", "!page.fit"})
      EXPECT_EQ(ValueOf(items, sheet + key), "<missing>") << sheet << key;
  }
}

TEST_F(SheetViewReaders, SheetJSTellsHiddenFromVeryHidden) {
  const auto items = Read(Reader::SheetJS, "xlsx.xlsx");
  EXPECT_EQ(ValueOf(items, "Hidden!hidden"), "1");
  EXPECT_EQ(ValueOf(items, "Secret!hidden"), "2");
  EXPECT_EQ(ValueOf(items, "Shown!hidden"), "<missing>");
}

// The whole window's headings and formulas of ODS are LibreOffice's, which Gnumeric leaves;
// ODS has no very hidden sheets, and counts the pages of a fit in all (2 x 3: 6 pages).
TEST_F(SheetViewReaders, GnumericReadsTheViewOfODSAndXLSX) {
  struct Case {
    const char* file;
    const char* secret;
    const char* headers;
    const char* formulas;
    const char* fit;
  } cases[] = {
      {"xlsx.xlsx", "GNM_SHEET_VISIBILITY_VERY_HIDDEN", "1", "1", "2 x 3"},
      {"ods.ods", "GNM_SHEET_VISIBILITY_HIDDEN", "0", "0", "6 x 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto items = Prefixed(Read(Reader::Gnumeric, c.file), c.file);
    EXPECT_EQ(ValueOf(items, "Hidden!Visibility"), "GNM_SHEET_VISIBILITY_HIDDEN");
    EXPECT_EQ(ValueOf(items, "Secret!Visibility"), c.secret);
    EXPECT_EQ(ValueOf(items, "Shown!Visibility"), "GNM_SHEET_VISIBILITY_VISIBLE");
    EXPECT_EQ(ValueOf(items, "Shown!zoom"), "1.5");
    EXPECT_EQ(ValueOf(items, "Shown!HideGrid"), "1");
    EXPECT_EQ(ValueOf(items, "Shown!HideColHeader"), c.headers);
    EXPECT_EQ(ValueOf(items, "Shown!DisplayFormulas"), c.formulas);
    EXPECT_EQ(ValueOf(items, "Shown!scale"), c.fit);
    EXPECT_EQ(ValueOf(items, "Hidden!scale"), "80");
    EXPECT_EQ(ValueOf(items, "Plain!zoom"), "1");
    EXPECT_EQ(ValueOf(items, "Plain!HideGrid"), "0");
  }
}

// LibreOffice's conversion has no window, so its view is left out of what it writes; the
// sheet states and the printing come through.
TEST_F(SheetViewReaders, LibreOfficeReadsTheStatesAndPrintingOfODS) {
  const auto items = Read(Reader::Openpyxl, "office/ods.xlsx");
  EXPECT_EQ(ValueOf(items, "Hidden!state"), "hidden");
  EXPECT_EQ(ValueOf(items, "Secret!state"), "hidden");
  EXPECT_EQ(ValueOf(items, "Shown!state"), "<missing>");
  EXPECT_EQ(ValueOf(items, "!active"), "Plain");
  EXPECT_EQ(ValueOf(items, "Shown!page.fit"), "1 x 6");
  EXPECT_EQ(ValueOf(items, "Shown!print.gridLines"), "true");
  EXPECT_EQ(ValueOf(items, "Shown!print.headings"), "true");
  EXPECT_EQ(ValueOf(items, "Hidden!page.scale"), "80");
  EXPECT_EQ(ValueOf(items, "Plain!print.gridLines"), "<missing>");
}

// Neither reader takes these options from SpreadsheetML; the document they are in still
// reads whole.
TEST_F(SheetViewReaders, SpreadsheetMLWithTheOptionsStillReads) {
  const auto office = Read(Reader::Openpyxl, "office/sml.xlsx");
  const auto gnumeric = Prefixed(Read(Reader::Gnumeric, "sml.xml"), "sml.xml");
  for (const std::string sheet : {"Hidden", "Shown", "Secret", "Plain"}) {
    EXPECT_EQ(ValueOf(office, sheet + "!A1"), "int:2") << sheet;
    EXPECT_EQ(ValueOf(office, sheet + "!B1.f"), "=A1*3") << sheet;
    EXPECT_EQ(ValueOf(gnumeric, sheet + "!Visibility"), "GNM_SHEET_VISIBILITY_VISIBLE") << sheet;
  }
}

TEST_F(SheetViewReaders, ODSMembersAreValid) {
  TempFolder members;
  TKelvane workbook;
  BuildViewWorkbook(workbook);
  ASSERT_EQ(SaveODSToFolder(workbook, members.Path()), 0);
  const std::string log = members.File("jing.log");
  for (const char* member : {"content.xml", "styles.xml", "settings.xml"})
    EXPECT_TRUE(RunShell("jing -i " +
                             ShellQuoted(std::string(KELVANE_SOURCE_DIR) +
                                         "/tests/ods/schemas/OpenDocument-v1.2-os-schema.rng") +
                             " " + ShellQuoted(members.File(member)),
                         log))
        << member << ": " << ReadFile(log);
}

}  // namespace
}  // namespace kelvane
