/*
 * Builds in memory a two-sheet workbook whose charts and pictures have known places, sizes and
 * data. The monthly figures are written once, on the first sheet; the chart there and the six on
 * the second sheet all plot them through cell references. Pictures are read from the source tree
 * while the workbook is being built. The order in which drawings are added counts, since tests
 * look up charts and images by number.
 */
#include "tests/drawing/drawingworkbook.h"

#include <string>

namespace kelvane::drawingtest {

std::string ImagePath(const std::string& name) {
  return std::string(KELVANE_SOURCE_DIR) + "/tests/support/images/" + name;
}

namespace {

void FillTable(TKSheet& sheet) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
  sheet.SetColumnCount(8);
  sheet.SetRowCount(30);
  for (int32_t c = 0; c < 8; ++c)
    sheet.SetColumnWidths(c, 60);
  sheet.Cell(0, 0)->SetData("Month");
  sheet.Cell(1, 0)->SetData("North");
  sheet.Cell(2, 0)->SetData("South");
  for (int32_t r = 1; r <= 6; ++r) {
    sheet.Cell(0, r)->SetData(kMonths[r - 1]);
    // North climbs from 13 to 28 and South falls from 18 to 8, so both stay inside the 0 to 30
    // axis of the sales chart.
    sheet.Cell(1, r)->SetData(std::to_string(10 + 3 * r));
    sheet.Cell(1, r)->SetCellType(KLNumber);
    sheet.Cell(2, r)->SetData(std::to_string(20 - 2 * r));
    sheet.Cell(2, r)->SetCellType(KLNumber);
  }
}

// Series of North (B2:B7) and South (C2:C7) over the months, named by B1 and C1, on sheet.
void AddBothSeries(TKChart& chart, int32_t sheet) {
  for (int32_t column = 1; column <= 2; ++column) {
    TKChartSeries& series = chart.AddSeries();
    series.SetValues(column, 1, column, 6, sheet);
    series.SetCategories(0, 1, 0, 6, sheet);
    series.SetNameCell(column, 0, sheet);
  }
}

// Plots the first sheet's table whatever sheet the chart stands on, hence the fixed 0. The
// returned reference lets the caller change single settings afterwards.
TKChart& AddChart(TKSheet& sheet, TKChartType type, int32_t column, int32_t row) {
  TKChart& chart = sheet.Drawings().AddChart();
  chart.SetType(type);
  chart.SetAnchor(column, row);
  chart.SetSize(200, 120);
  AddBothSeries(chart, 0);
  return chart;
}

}  // namespace

void BuildDrawingWorkbook(TKelvane& workbook) {
  workbook.Sheets().SetCount(2);
  TKSheet& report = *workbook.Sheets().Sheet(0);
  report.SetName("Report");
  FillTable(report);

  TKImage& logo = report.Drawings().AddImage();
  logo.LoadFromFile(ImagePath("logo.png"));
  logo.SetAnchor(0, 8, 4, 4);
  logo.SetName("Logo");
  logo.SetDescription("The company logo");
  // Moved with its cell at its own size, as the chart: the formats then show both at the
  // same size whatever width a reader gives a column.
  logo.SetAnchorMode(KAMove);

  TKChart& chart = report.Drawings().AddChart();
  chart.SetAnchor(0, 11);
  chart.SetSize(300, 180);
  chart.SetName("Sales");
  chart.SetAnchorMode(KAMove);
  chart.SetTitle("Sales by month");
  chart.XAxis().SetTitle("Month");
  chart.YAxis().SetTitle("Units");
  chart.YAxis().SetNumberFormat("0.0");
  chart.YAxis().SetMinimum(0);
  chart.YAxis().SetMaximum(30);
  chart.SetLegendPosition(KEBottom);
  chart.SetDataLabels(true);
  // Here -1 means the chart's own sheet: the references are written as Report!$B$1 and so on.
  AddBothSeries(chart, -1);
  chart.Series(0)->SetColor(0x003030C0);
  chart.Series(1)->SetColor(0x00C08030);

  TKSheet& charts = *workbook.Sheets().Sheet(1);
  charts.SetName("All charts");
  charts.SetColumnCount(12);
  charts.SetRowCount(60);
  // Charts are numbered in order of creation across both sheets: the sales chart is 1, this one 2,
  // the pie 5, the scatter 7. One more added earlier would shift the part names the tests open.
  TKChart& line = AddChart(charts, KCLine, 0, 0);
  line.SetTitle("Line");
  line.XAxis().SetMajorGridlines(true);
  TKChart& bar = AddChart(charts, KCBar, 4, 0);
  bar.SetGrouping(KGStacked);
  bar.SetLegendPosition(KENone);
  AddChart(charts, KCArea, 0, 10).SetGrouping(KGPercentStacked);
  TKChart& pie = AddChart(charts, KCPie, 4, 10);
  pie.SetLegendPosition(KERight);
  pie.SetDataLabels(true);
  AddChart(charts, KCDoughnut, 0, 20).SetLegendPosition(KELeft);
  TKChart& scatter = AddChart(charts, KCScatter, 4, 20);
  scatter.SetLines(true);
  scatter.Series(1)->SetName("South given as text");
  // Drops the name cell AddChart set, so the series is written with its text and no reference to
  // C1.
  scatter.Series(1)->SetNameCell(-1, -1);
  scatter.Series(1)->SetCategories(1, 1, 1, 6, 0);  // x: the North figures
  scatter.XAxis().SetMinimum(10);

  TKImage& photo = charts.Drawings().AddImage();
  photo.LoadFromFile(ImagePath("photo.jpg"));
  photo.SetAnchor(8, 1, 2, 2);
  photo.SetAnchorMode(KAMove);
  photo.SetHRef("https://example.org/photo");
  // Has no name of its own: as the second image of this sheet it is written as "Picture 2".
  TKImage& mark = charts.Drawings().AddImage();
  mark.LoadFromFile(ImagePath("mark.gif"));
  mark.SetAnchor(8, 8);
  mark.SetAnchorMode(KAAbsolute);
  mark.SetScale(2, 2);
  TKImage& again = charts.Drawings().AddImage();
  again.LoadFromFile(ImagePath("logo.png"));  // equal bytes, loaded anew
  // Keeps the default anchor mode, which ties both corners to cells. The end cell J16 thus depends
  // on this sheet's column widths and row heights staying at their defaults.
  again.SetAnchor(8, 12);
  again.SetSize(90, 45);
}

}  // namespace kelvane::drawingtest
