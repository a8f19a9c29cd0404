// Columns sized by AutoFitColumns against the widths LibreOffice finds optimal for the same
// cells, read through its UNO interface (tests/readers/read_office_widths.py) from each
// format: every text fits, with no more than a little room to spare.
#include <gtest/gtest.h>

#include <kelvane/kelvane.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/readers.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ShellQuoted;
using testsupport::TempFolder;

// One column per kind of text: plain, bold, a larger font, a formatted number, a long
// date, two lines, rich text, and a column under a wide merged title.
void BuildFitWorkbook(TKelvane& workbook) {
  workbook.Styles().SetCount(4);
  workbook.Styles().Items(0).Font().SetStyle(TFontStyles{fsBold});
  workbook.Styles().Items(1).Font().SetSize(14);
  workbook.Styles().Items(2).SetNumberFormat("#,##0.00");
  workbook.Styles().Items(3).SetNumberFormat("dddd, mmmm d, yyyy");
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Fit");
  sheet.SetColumnCount(8);
  sheet.SetRowCount(3);
  const struct {
    const char* data;
    TKCellType type;
    int32_t style;
  } cells[] = {
      {"Quarterly revenue", KLString, -1},
      {"Quarterly revenue", KLString, 0},
      {"Quarterly revenue", KLString, 1},
      {"1234567.5", KLNumber, 2},
      {"2026-09-30", KLDateTime, 3},
      {"short\na much longer line", KLString, -1},
      {"<B>Bold</B> and plain text", KLString, -1},
      {"x", KLString, -1},
  };
  for (int32_t c = 0; c < 8; ++c) {
    TKCell& cell = *sheet.Cell(c, 1);
    cell.SetData(cells[c].data);
    cell.SetCellType(cells[c].type);
    cell.SetCellStyle(cells[c].style);
  }
  sheet.Cell(6, 0)->SetData("a merged title far wider than both columns under it");
  sheet.MergeCells().AddRectXY(6, 0, 7, 0);
  AutoFitColumns(sheet);
}

TEST(AutoFitReaders, EveryTextFitsAsLibreOfficeWouldFitIt) {
  TempFolder folder;
  TKelvane workbook;
  BuildFitWorkbook(workbook);
  ASSERT_EQ(SaveODSToFile(workbook, folder.File("fit.ods")), 0);
  ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, folder.File("fit.xml")), 0);
  const std::string command =
      "/usr/bin/python3 " +
      ShellQuoted(std::string(KELVANE_SOURCE_DIR) + "/tests/readers/read_office_widths.py") + " " +
      ShellQuoted(folder.File("fit.ods")) + " " + ShellQuoted(folder.File("fit.xml")) + " > " +
      ShellQuoted(folder.File("widths.txt")) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(folder.File("widths.txt"));
  std::map<std::string, double> widths;
  const std::string text = testsupport::ReadFile(folder.File("widths.txt"));
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    widths[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  // LibreOffice's optimal widths of the ODS file, which holds every font and format: what
  // each format's widths are held against. Its SpreadsheetML reader loses the larger font
  // and joins the lines, so that file's own optimal widths are not LibreOffice's best.
  for (const char* column : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
    const double optimal = widths.at("fit.ods|Fit!" + std::string(column) + ":optimal");
    for (const char* file : {"fit.ods", "fit.xml"}) {
      SCOPED_TRACE(std::string(file) + " column " + column);
      const double ours = widths.at(std::string(file) + "|Fit!" + column + ":width");
      EXPECT_GE(ours, optimal - 0.1) << "cut off";
      EXPECT_LE(ours, std::max(optimal * 1.1, kMinFittedColumnWidth + 0.1));
    }
  }
}

}  // namespace
}  // namespace kelvane
