// Writes a small workbook from inside a shared object.
#include <kelvane/kelvane.h>

using namespace kelvane;

extern "C" __attribute__((visibility("default"))) int WriteReport(const char* fileName) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet* sheet = workbook.Sheets().Sheet(0);
  sheet->SetColumnCount(1);
  sheet->SetRowCount(1);
  sheet->Cell(0, 0)->SetData("from a plugin");
  return SaveODSToFile(workbook, fileName);
}
