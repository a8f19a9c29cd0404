// The chart sample of batch mode: a quarter's figures with the logo above them and a chart
// of the figures below them, saved as an ODS package and as .xlsx.
#include <string>

#include "demo/logo.h"
#include "demo/unit1.h"
#include "kelvane/kelvane.h"

namespace kelvane_demo {

using namespace kelvane;

namespace {

// Puts the headers in row 4, the regions in column 0 and the figures in columns 1 to 3 of rows 5
// to 8. ChartSample's series ranges and chart anchor repeat these positions as plain numbers, so a
// shift here has to be made there too.
void FillFigures(TKSheet& sheet) {
  static const char* const kRegions[] = {"North", "South", "East", "West"};
  static const char* const kMonths[] = {"Region", "January", "February", "March"};
  sheet.SetColumnCount(12);
  sheet.SetRowCount(30);
  for (int32_t c = 0; c < 4; ++c) {
    sheet.SetColumnWidths(c, 64);
    TKCell& header = *sheet.Cell(c, 4);
    header.SetData(kMonths[c]);
    header.SetCellStyle(0);
  }
  for (int32_t r = 0; r < 4; ++r) {
    sheet.Cell(0, r + 5)->SetData(kRegions[r]);
    for (int32_t c = 1; c < 4; ++c) {
      TKCell& cell = *sheet.Cell(c, r + 5);
      // The remainder term keeps the rows from rising in equal steps: r=2, c=3 gives 40+26+27-6 =
      // 87, r=3, c=3 gives 40+39+27-2 = 104.
      cell.SetData(std::to_string(40 + 13 * r + 9 * c - (r * c) % 7));
      cell.SetCellType(KLNumber);
    }
  }
  sheet.Cell(0, 0)->SetData("Sales of the first quarter");
  sheet.Cell(0, 0)->SetCellStyle(0);
}

}  // namespace

void TForm1::ChartSample() {
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  workbook.Styles().Items(0).Font().SetStyle(TFontStyles{fsBold});
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Quarter");
  FillFigures(sheet);

  TKImage& logo = sheet.Drawings().AddImage();
  // The length is passed explicitly because PNG data contains zero bytes; sizeof gives it only
  // while kLogoPNG is an array, not a pointer.
  logo.LoadFromBytes(std::string(reinterpret_cast<const char*>(kLogoPNG), sizeof kLogoPNG));
  logo.SetAnchor(0, 1, 2, 2);
  logo.SetAnchorMode(KAMove);
  logo.SetDescription("kelvane logo");
  logo.SetHRef(kHomePageURL);

  TKChart& chart = sheet.Drawings().AddChart();
  chart.SetAnchor(0, 10);
  chart.SetSize(340, 200);
  chart.SetTitle("Sales by region");
  chart.YAxis().SetTitle("Units");
  chart.SetLegendPosition(KEBottom);
  static const TGraphicsColor kColors[] = {0x00C87830, 0x003CA0F0, 0x0050B050};
  // One series per month column: c=2 plots rows 5 to 8 of column 2, named by "February" in row 4,
  // in kColors[1].
  for (int32_t c = 1; c < 4; ++c) {
    TKChartSeries& series = chart.AddSeries();
    series.SetValues(c, 5, c, 8);
    series.SetCategories(0, 5, 0, 8);
    series.SetNameCell(c, 4);
    series.SetColor(kColors[c - 1]);
  }

  CheckSave("chart_sample.ods", SaveODSToFile(workbook, "chart_sample.ods"));
  CheckSave("chart_sample.xlsx", SaveXLSXToFile(workbook, "chart_sample.xlsx"));
}

}  // namespace kelvane_demo
