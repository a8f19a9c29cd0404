// A program that uses the installed library exactly as the README shows, and checks what a
// program needs from a shared library too: the version it runs with, and library errors
// that it can catch by their base class.
#include <kelvane/kelvane.h>

#include <cstdio>
#include <cstring>

using namespace kelvane;

int main() {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet* sheet = workbook.Sheets().Sheet(0);
  sheet->SetName("Report");
  sheet->SetColumnCount(3);
  sheet->SetRowCount(2);
  workbook.Styles().SetCount(1);
  workbook.Styles().Items(0).Font().SetStyle(TFontStyles{fsBold});
  sheet->Cell(0, 0)->SetData("Total");
  sheet->Cell(0, 0)->SetCellStyle(0);
  sheet->Cell(1, 0)->SetData("42");
  sheet->Cell(1, 0)->SetCellType(KLNumber);
  sheet->MergeCells().AddRectXY(0, 1, 2, 1);
  const int ods = SaveODSToFile(workbook, "report.ods");
  const int xml = SaveSpreadsheetMLToFile(workbook, "report.xml");
  if (ods != 0 || xml != 0) {
    std::fprintf(stderr, "save failed: ods %d, xml %d\n", ods, xml);
    return 1;
  }
  if (std::strcmp(Version(), KELVANE_VERSION_STRING) != 0) {
    std::fprintf(stderr, "library %s, headers %s\n", Version(), KELVANE_VERSION_STRING);
    return 1;
  }
  try {
    TFileStream stream("no-such-folder/report.xml");
    std::fprintf(stderr, "no error for a file in a missing folder\n");
    return 1;
  } catch (const EKelvaneError& error) {
    if (std::strstr(error.what(), "no-such-folder/report.xml") == nullptr) {
      std::fprintf(stderr, "unexpected message: %s\n", error.what());
      return 1;
    }
  }
  return 0;
}
