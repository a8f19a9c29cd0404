// A formatted report: a merged title, a header row in bold on a grey fill, number and
// date formats, a total computed by a formula, column widths in points.
#include <kelvane/kelvane.h>

#include <cstdio>
#include <string>

using namespace kelvane;

namespace {

// Style indexes into the workbook's style table.
enum : int32_t { kTitle, kHeader, kMoney, kDate, kTotal, kStyleCount };

void DefineStyles(TKStyles& styles) {
  styles.SetCount(kStyleCount);
  TKStyle& title = styles.Items(kTitle);
  title.Font().SetSize(16);  // points
  title.Font().SetStyle(TFontStyles{fsBold});
  title.Alignment().SetHorizontal(KHCenter);

  TKStyle& header = styles.Items(kHeader);
  header.Font().SetStyle(TFontStyles{fsBold});
  header.SetBGColor(0x00D9D9D9);  // 0x00BBGGRR
  header.SetCellPattern(KPSolid);
  header.Border().Bottom().SetLineStyle(KLContinuous);
  header.Border().Bottom().SetWeight(2);  // 0 hairline ... 3 thick

  styles.Items(kMoney).SetNumberFormat("#,##0.00");
  styles.Items(kDate).SetNumberFormat("yyyy-mm-dd");
  TKStyle& total = styles.Items(kTotal);
  total.Assign(&styles.Items(kMoney));
  total.Font().SetStyle(TFontStyles{fsBold});
}

struct Sale {
  const char* region;
  const char* date;  // KLDateTime cells hold yyyy-mm-dd[Thh:mm[:ss]]
  const char* amount;
};

}  // namespace

int main() {
  TKelvane workbook;
  DefineStyles(workbook.Styles());
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Sales");

  const Sale sales[] = {{"North", "2026-01-15", "1250.50"},
                        {"South", "2026-02-03", "980"},
                        {"East", "2026-02-21", "1432.25"},
                        {"West", "2026-03-09", "1104.75"}};
  const int32_t count = static_cast<int32_t>(std::size(sales));
  sheet.SetColumnCount(3);
  sheet.SetRowCount(count + 3);  // title, header, the sales, the total

  sheet.Cell(0, 0)->SetData("Sales in the first quarter");
  sheet.Cell(0, 0)->SetCellStyle(kTitle);
  sheet.MergeCells().AddRectXY(0, 0, 2, 0);  // left, top, right, bottom (0-based, inclusive)

  const char* headers[] = {"Region", "Date", "Amount"};
  for (int32_t column = 0; column < 3; ++column) {
    sheet.Cell(column, 1)->SetData(headers[column]);
    sheet.Cell(column, 1)->SetCellStyle(kHeader);
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t row = i + 2;
    sheet.Cell(0, row)->SetData(sales[i].region);
    sheet.Cell(1, row)->SetData(sales[i].date);
    sheet.Cell(1, row)->SetCellType(KLDateTime);
    sheet.Cell(1, row)->SetCellStyle(kDate);
    sheet.Cell(2, row)->SetData(sales[i].amount);  // numbers are texts with a dot
    sheet.Cell(2, row)->SetCellType(KLNumber);
    sheet.Cell(2, row)->SetCellStyle(kMoney);
  }
  const int32_t totalRow = count + 2;
  sheet.Cell(0, totalRow)->SetData("Total");
  TKCell& total = *sheet.Cell(2, totalRow);
  total.SetFormula("=SUM(C3:C" + std::to_string(totalRow) + ")");  // A1 notation
  total.SetCellType(KLNumber);
  total.SetCellStyle(kTotal);

  sheet.Columns(0)->SetWidth(80);  // points; SetWidthMM and SetWidthPix convert
  sheet.Columns(1)->SetWidth(70);
  sheet.Columns(2)->SetWidth(70);
  sheet.Rows(0)->SetHeight(24);

  if (SaveODSToFile(workbook, "report.ods") != 0 || SaveXLSXToFile(workbook, "report.xlsx") != 0 ||
      SaveSpreadsheetMLToFile(workbook, "report.xml") != 0) {
    std::fprintf(stderr, "a save failed\n");
    return 1;
  }
  return 0;
}
