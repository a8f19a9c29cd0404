// A chart of sheet ranges: two series of monthly figures as a line chart with markers,
// titled, with axis titles, a number format and range, saved as ODS and .xlsx. The values
// the cells hold are stored in the chart too, for readers that do not compute.
#include <kelvane/kelvane.h>

#include <cstdio>
#include <string>

using namespace kelvane;

int main() {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Temperatures");
  sheet.SetColumnCount(3);
  sheet.SetRowCount(13);
  sheet.Cell(0, 0)->SetData("Month");
  sheet.Cell(1, 0)->SetData("Oslo");
  sheet.Cell(2, 0)->SetData("Rome");
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const double kOslo[] = {-4.3, -4.0, -0.2, 4.5, 10.8, 15.2,
                                 16.4, 15.2, 10.8, 6.3, 0.7,  -3.1};
  static const double kRome[] = {7.5,  8.2,  10.2, 12.6, 17.2, 21.1,
                                 24.1, 24.5, 20.8, 16.4, 11.4, 8.4};
  for (int32_t m = 0; m < 12; ++m) {
    sheet.Cell(0, m + 1)->SetData(kMonths[m]);
    for (int32_t city = 0; city < 2; ++city) {
      TKCell& cell = *sheet.Cell(city + 1, m + 1);
      cell.SetData(std::to_string(city == 0 ? kOslo[m] : kRome[m]));
      cell.SetCellType(KLNumber);
    }
  }

  TKChart& chart = sheet.Drawings().AddChart();
  chart.SetType(KCLine);   // KCColumn, KCBar, KCArea, KCPie, KCDoughnut, KCScatter too
  chart.SetAnchor(0, 14);  // at A15, below the table
  chart.SetSize(400, 240);
  chart.SetTitle("Average temperature");
  chart.XAxis().SetTitle("Month");
  chart.YAxis().SetTitle("°C");
  chart.YAxis().SetNumberFormat("0");
  chart.YAxis().SetMinimum(-10);
  chart.YAxis().SetMaximum(30);
  chart.SetLegendPosition(KEBottom);
  for (int32_t city = 0; city < 2; ++city) {
    TKChartSeries& series = chart.AddSeries();
    series.SetValues(city + 1, 1, city + 1, 12);  // B2:B13, C2:C13
    series.SetCategories(0, 1, 0, 12);            // A2:A13
    series.SetNameCell(city + 1, 0);              // B1, C1
  }
  chart.Series(0)->SetColor(0x00C86420);  // 0x00BBGGRR: a blue
  chart.Series(1)->SetColor(0x002080E0);  // an orange

  const int statuses[] = {SaveODSToFile(workbook, "chart.ods"),
                          SaveXLSXToFile(workbook, "chart.xlsx")};
  for (const int status : statuses)
    if (status != 0) {
      std::fprintf(stderr, "save failed with status %d\n", status);
      return 1;
    }
  return 0;
}
