// A large export: rows x 10 columns (100,000 rows unless given), numbers and texts.
// The grid is sized once, then filled column by column as it is stored; the ODS package
// is compressed on worker threads while it is written (SetSaveThreads limits them).
#include <kelvane/kelvane.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kelvane;

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  if (rows <= 0 || rows > 1000000) {
    std::fprintf(stderr, "usage: %s [ROWS]   (1 to 1000000)\n", argv[0]);
    return 64;
  }
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Data");
  sheet.SetColumnCount(10);
  sheet.SetRowCount(static_cast<int32_t>(rows));
  for (int32_t column = 0; column < 10; ++column) {
    for (int32_t row = 0; row < rows; ++row) {
      TKCell& cell = *sheet.Cell(column, row);
      if (column < 5) {
        cell.SetData(std::to_string(row * 10 + column) + ".25");
        cell.SetCellType(KLNumber);
      } else {
        cell.SetData("item " + std::to_string(row));
      }
    }
  }
  if (SaveODSToFile(workbook, "large.ods") != 0) {
    std::fprintf(stderr, "the save failed\n");
    return 1;
  }
  std::printf("wrote large.ods: %ld rows x 10 columns\n", rows);
  return 0;
}
