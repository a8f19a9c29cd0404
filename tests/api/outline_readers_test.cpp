// Row and column groups with their levels, collapsed or not, and the summary position,
// written in every format and read back: openpyxl and SheetJS read the .xlsx file;
// LibreOffice converts ODS and .xlsx to .xlsx, which openpyxl reads; Gnumeric reads both
// into its own format (tests/readers/read_gnumeric.py); jing checks the ODS members.
// SpreadsheetML has no groups: its rows and columns keep only their hidden state.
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

// "Below": rows 2..6 (1-based) in a group, rows 3..4 in a collapsed group inside it, whose
// summary is row 5; columns B..C in a collapsed group whose summary is D. "Above": the
// summaries above and left, rows 3..5 collapsed below their summary row 2, columns C..D
// open right of B.
void BuildOutlineWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(2);
  for (int32_t i = 0; i < 2; ++i) {
    TKSheet& sheet = *workbook.Sheets().Sheet(i);
    sheet.SetName(i == 0 ? "Below" : "Above");
    sheet.SetColumnCount(5);
    sheet.SetRowCount(8);
    for (int32_t r = 0; r < 8; ++r) {
      sheet.Cell(0, r)->SetData(std::to_string(r + 1));
      sheet.Cell(0, r)->SetCellType(KLNumber);
    }
  }
  TKSheet& below = *workbook.Sheets().Sheet(0);
  below.GroupRows(1, 5);
  below.GroupRows(2, 3, true);
  below.GroupColumns(1, 2, true);
  TKSheet& above = *workbook.Sheets().Sheet(1);
  above.SheetOptions().SetSummaryRowsBelow(false);
  above.SheetOptions().SetSummaryColumnsRight(false);
  above.GroupRows(2, 4, true);
  above.GroupColumns(2, 3);
}

class OutlineReaders : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    TKelvane workbook;
    BuildOutlineWorkbook(workbook);
    ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, folder_->File("sml.xml")), 0);
    ASSERT_EQ(SaveODSToFile(workbook, folder_->File("ods.ods")), 0);
    ASSERT_EQ(SaveXLSXToFile(workbook, folder_->File("xlsx.xlsx")), 0);
    const std::string log = folder_->File("office.log");
    ASSERT_TRUE(RunShell(
        "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" + folder_->File("profile") +
            " --headless --convert-to xlsx --outdir " + ShellQuoted(folder_->File("office")) + " " +
            ShellQuoted(folder_->File("ods.ods")) + " " + ShellQuoted(folder_->File("xlsx.xlsx")),
        log))
        << ReadFile(log);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> OutlineReaders::folder_;

// openpyxl's and Gnumeric's keys: "Sheet!3:outline" is row 3's level, ",collapsed" on a
// summary; "Sheet!B:outline" column B's.
using Items = std::map<std::string, std::string>;

void ExpectBelowSheet(const Items& items, bool summaryColumn) {
  EXPECT_EQ(ValueOf(items, "Below!1:outline"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Below!2:outline"), "1");
  EXPECT_EQ(ValueOf(items, "Below!3:outline"), "2");
  EXPECT_EQ(ValueOf(items, "Below!4:outline"), "2");
  EXPECT_EQ(ValueOf(items, "Below!5:outline"), "1,collapsed");
  EXPECT_EQ(ValueOf(items, "Below!6:outline"), "1");
  EXPECT_EQ(ValueOf(items, "Below!7:outline"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Below!B:outline"), "1");
  EXPECT_EQ(ValueOf(items, "Below!C:outline"), "1");
  EXPECT_EQ(ValueOf(items, "Below!D:outline"), summaryColumn ? "0,collapsed" : "<missing>");
}

TEST_F(OutlineReaders, OpenpyxlReadsLevelsCollapsedSummariesAndTheirPosition) {
  const Items items = ReadBack(Reader::Openpyxl, folder_->File("xlsx.xlsx"));
  EXPECT_EQ(ValueOf(items, "!warning"), "<missing>");
  ExpectBelowSheet(items, true);
  EXPECT_EQ(ValueOf(items, "Below!3:hidden"), "true");
  EXPECT_EQ(ValueOf(items, "Below!5:hidden"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Below!outline.summaryBelow"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Above!2:outline"), "0,collapsed");
  EXPECT_EQ(ValueOf(items, "Above!3:outline"), "1");
  EXPECT_EQ(ValueOf(items, "Above!5:outline"), "1");
  EXPECT_EQ(ValueOf(items, "Above!6:outline"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Above!5:hidden"), "true");
  EXPECT_EQ(ValueOf(items, "Above!C:outline"), "1");
  EXPECT_EQ(ValueOf(items, "Above!B:outline"), "<missing>");
  EXPECT_EQ(ValueOf(items, "Above!outline.summaryBelow"), "false");
  EXPECT_EQ(ValueOf(items, "Above!outline.summaryRight"), "false");
}

TEST_F(OutlineReaders, SheetJSReadsTheLevels) {
  const Items xlsx = ReadBack(Reader::SheetJS, folder_->File("xlsx.xlsx"));
  const Items ods = ReadBack(Reader::SheetJS, folder_->File("ods.ods"));
  for (const Items* items : {&xlsx, &ods}) {
    EXPECT_EQ(ValueOf(*items, "Below!3:outline"), "2");
    EXPECT_EQ(ValueOf(*items, "Below!5:outline"), "1");
    EXPECT_EQ(ValueOf(*items, "Above!4:outline"), "1");
  }
  EXPECT_EQ(ValueOf(xlsx, "Below!C:outline"), "1");
  EXPECT_EQ(ValueOf(xlsx, "Below!C:hidden"), "true");
}

// LibreOffice reads the groups of both formats; it has no summary above or left of a group,
// so it shows every summary below and right, and marks no summary column collapsed.
TEST_F(OutlineReaders, LibreOfficeReadsTheGroupsOfODSAndXLSX) {
  for (const char* file : {"office/ods.xlsx", "office/xlsx.xlsx"}) {
    SCOPED_TRACE(file);
    const Items items = ReadBack(Reader::Openpyxl, folder_->File(file));
    ExpectBelowSheet(items, false);
    EXPECT_EQ(ValueOf(items, "Below!3:hidden"), "true");
    EXPECT_EQ(ValueOf(items, "Below!B:hidden"), "true");
    EXPECT_EQ(ValueOf(items, "Above!3:outline"), "1");
    EXPECT_EQ(ValueOf(items, "Above!5:outline"), "1");
    EXPECT_EQ(ValueOf(items, "Above!5:hidden"), "true");
    EXPECT_EQ(ValueOf(items, "Above!D:outline"), "1");
  }
}

// Gnumeric reads the groups of .xlsx; of ODS it keeps only the hidden rows and columns.
TEST_F(OutlineReaders, GnumericReadsTheGroupsOfXLSX) {
  const Items xlsx = ReadBack(Reader::Gnumeric, folder_->File("xlsx.xlsx"));
  Items below;
  for (const auto& [key, value] : xlsx)
    if (key.rfind("xlsx.xlsx|", 0) == 0) below[key.substr(10)] = value;
  ExpectBelowSheet(below, true);
  EXPECT_EQ(ValueOf(below, "Above!4:outline"), "1");
  const Items ods = ReadBack(Reader::Gnumeric, folder_->File("ods.ods"));
  EXPECT_EQ(ValueOf(ods, "ods.ods|Below!3:outline"), "<missing>");
}

TEST_F(OutlineReaders, ODSMembersAreValid) {
  TempFolder members;
  TKelvane workbook;
  BuildOutlineWorkbook(workbook);
  ASSERT_EQ(SaveODSToFolder(workbook, members.Path()), 0);
  const std::string log = members.File("jing.log");
  EXPECT_TRUE(RunShell("jing -i " +
                           ShellQuoted(std::string(KELVANE_SOURCE_DIR) +
                                       "/tests/ods/schemas/OpenDocument-v1.2-os-schema.rng") +
                           " " + ShellQuoted(members.File("content.xml")),
                       log))
      << ReadFile(log);
}

}  // namespace
}  // namespace kelvane
