// Formulas written in A1 and in R1C1 notation, with no stored result, in both formats:
// LibreOffice and Gnumeric compute them, and the values they show are the formulas'
// results. The ODS content stays valid against the ODF 1.2 schema.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kelvane/ods/ods.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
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

// Runs a shell command with its output in log; true when it exits with 0.
bool RunShell(const std::string& command, const std::string& log) {
  const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct FormulaCase {
  const char* a1;
  const char* r1c1;
  TKCellType type;
  const char* shown;  // the computed value as the readers' CSV shows it
};

// The formulas of row 1 of sheets "A1" and "R1C1"; they read sheet "My data":
//   2   3    4
//   10  -2.5 0.5
const FormulaCase kFormulas[] = {
    {"=SUM('My data'!A1:C2)", "=SUM('My data'!R1C1:R2C3)", KLNumber, "17"},
    {"='My data'!$A$1*'My data'!B2", "='My data'!R1C1*'My data'!R[1]C", KLNumber, "-5"},
    {"=IF('My data'!A1>1,ROUND('My data'!C2*3,0),-1)",
     "=IF('My data'!RC[-2]>1,ROUND('My data'!R[1]C*3,0),-1)", KLNumber, "2"},
    // A percent at the end would make LibreOffice show the result as a percentage.
    {"=-'My data'!B1*2+ROUND(50%,1)", "=-'My data'!R1C2*2+ROUND(50%,1)", KLNumber, "-5.5"},
    {"=A1+B1", "=RC[-4]+RC[-3]", KLNumber, "12"},
    {"=SUM('My data'!A:A)", "=SUM('My data'!C[-5])", KLNumber, "12"},
    {"=\"x\"&'My data'!A1", "=\"x\"&'My data'!R1C1", KLString, "x2"},
    {"=IF(ISERROR(#N/A),7,0)", "=IF(ISERROR(#N/A),7,0)", KLNumber, "7"},
    {"=IF(AND(TRUE,'My data'!$C$2<1),1,0)", "=IF(AND(TRUE,'My data'!R2C3<1),1,0)", KLNumber, "1"},
};
constexpr int32_t kCount = sizeof kFormulas / sizeof kFormulas[0];

void BuildWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(3);
  TKSheet& data = *workbook.Sheets().Sheet(0);
  data.SetName("My data");
  data.SetColumnCount(3);
  data.SetRowCount(2);
  const char* numbers[2][3] = {{"2", "3", "4"}, {"10", "-2.5", "0.5"}};
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      data.Cell(c, r)->SetData(numbers[r][c]);
      data.Cell(c, r)->SetCellType(KLNumber);
    }
  }
  for (int32_t s = 1; s <= 2; ++s) {
    TKSheet& sheet = *workbook.Sheets().Sheet(s);
    sheet.SetName(s == 1 ? "A1" : "R1C1");
    sheet.SetColumnCount(kCount);
    sheet.SetRowCount(1);
    for (int32_t c = 0; c < kCount; ++c) {
      sheet.Cell(c, 0)->SetFormula(s == 1 ? kFormulas[c].a1 : kFormulas[c].r1c1);
      sheet.Cell(c, 0)->SetCellType(kFormulas[c].type);
    }
  }
}

std::string ExpectedRow() {
  std::string row;
  for (int32_t c = 0; c < kCount; ++c)
    row += std::string(c ? "," : "") + kFormulas[c].shown;
  return row + "\n";
}

// The first line of a CSV file, with LF line ends.
std::string FirstLine(const std::string& path) {
  std::string text = ReadFile(path);
  const std::size_t end = text.find('\n');
  text = text.substr(0, end == std::string::npos ? text.size() : end);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text + "\n";
}

class FormulaReaders : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    TKelvane workbook;
    BuildWorkbook(workbook);
    spreadsheetML_ = GetParam();
    file_ = folder_.File(spreadsheetML_ ? "book.xml" : "book.ods");
    ASSERT_EQ(
        spreadsheetML_ ? SaveSpreadsheetMLToFile(workbook, file_) : SaveODSToFile(workbook, file_),
        0);
  }

  TempFolder folder_;
  bool spreadsheetML_ = false;
  std::string file_;
};

TEST_P(FormulaReaders, LibreOfficeComputesEveryFormula) {
  const std::string out = folder_.File("soffice");
  const std::string log = folder_.File("soffice.log");
  // Token 12 = -1: every sheet into a CSV file of its own, named after the sheet.
  ASSERT_TRUE(RunShell("'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                           folder_.File("profile") +
                           " --headless --convert-to "
                           "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                           "false,-1' --outdir " +
                           Quoted(out) + " " + Quoted(file_),
                       log))
      << ReadFile(log);
  for (const char* sheet : {"A1", "R1C1"})
    EXPECT_EQ(FirstLine(out + "/book-" + sheet + ".csv"), ExpectedRow()) << sheet;
}

// Gnumeric computes ODS formulas that have no stored value; from SpreadsheetML it shows the
// stored value unless asked to recompute, so that file is read with --recalc.
TEST_P(FormulaReaders, GnumericComputesEveryFormula) {
  const std::string log = folder_.File("ssconvert.log");
  ASSERT_TRUE(RunShell("HOME=" + Quoted(folder_.Path()) + " timeout 300 ssconvert " +
                           (spreadsheetML_ ? "--recalc " : "") + "--export-file-per-sheet " +
                           Quoted(file_) + " " + Quoted(folder_.File("%s.csv")),
                       log))
      << ReadFile(log);
  for (const char* sheet : {"A1", "R1C1"})
    EXPECT_EQ(FirstLine(folder_.File(std::string(sheet) + ".csv")), ExpectedRow()) << sheet;
}

INSTANTIATE_TEST_SUITE_P(Formats, FormulaReaders, testing::Bool(),
                         [](const auto& info) { return info.param ? "SpreadsheetML" : "ODS"; });

TEST(FormulaSchema, FormulaCellsWithoutResultAreValidODF) {
  TempFolder folder;
  TKelvane workbook;
  BuildWorkbook(workbook);
  ASSERT_EQ(SaveODSToFolder(workbook, folder.Path()), 0);
  const std::string log = folder.File("jing.log");
  EXPECT_TRUE(RunShell("jing -i " +
                           Quoted(std::string(KELVANE_SOURCE_DIR) +
                                  "/tests/ods/schemas/OpenDocument-v1.2-os-schema.rng") +
                           " " + Quoted(folder.File("content.xml")),
                       log))
      << ReadFile(log);
  const std::string content = ReadFile(folder.File("content.xml"));
  EXPECT_NE(content.find("table:formula=\"of:=SUM([$&apos;My data&apos;.A1:.C2])\""),
            std::string::npos);
  EXPECT_EQ(content.find("office:value=\"0\""), std::string::npos);
}

}  // namespace
}  // namespace kelvane
