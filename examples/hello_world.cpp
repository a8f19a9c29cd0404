// The smallest workbook: one sheet, two cells, saved in each format.
#include <kelvane/kelvane.h>

#include <cstdio>

using namespace kelvane;

int main() {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet* sheet = workbook.Sheets().Sheet(0);
  sheet->SetName("Hello");
  sheet->SetColumnCount(2);  // the grid has a fixed size: set it before using cells
  sheet->SetRowCount(1);
  sheet->Cell(0, 0)->SetData("Hello, world");  // a text cell (KLString is the default)
  sheet->Cell(1, 0)->SetData("42");
  sheet->Cell(1, 0)->SetCellType(KLNumber);

  // Each entry point returns 0 when the file was written (see its header for the others).
  const int statuses[] = {SaveSpreadsheetMLToFile(workbook, "hello.xml"),
                          SaveODSToFile(workbook, "hello.ods"),
                          SaveXLSXToFile(workbook, "hello.xlsx")};
  for (int status : statuses) {
    if (status != 0) {
      std::fprintf(stderr, "save failed with status %d\n", status);
      return 1;
    }
  }
  return 0;
}
