// A sheet larger than memory: rows x 10 columns (1,000,000 rows unless given) produced by a
// generator while the file is written. Only the row being written exists, so the program
// takes the same few megabytes of memory for any number of rows; the SpreadsheetML file
// goes straight to the disk.
#include <kelvane/kelvane.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

using namespace kelvane;

// Row r: an order number, an amount, a date, a status, and six texts. Every thousandth
// row is a subtotal line, bold and taller.
class OrderRows : public TKRowSource {
 public:
  OrderRows(int32_t rows, int32_t boldStyle) : rows_(rows), boldStyle_(boldStyle) {}

  int32_t ColumnCount() const override { return 10; }
  int32_t RowCount() const override { return rows_; }

  void FillRowOptions(int32_t row, TKRowOptions& options) override {
    if (Subtotal(row)) options.SetHeight(18);
  }

  void FillRow(int32_t row, std::span<TKCell> cells) override {
    if (row == 0) {
      const char* titles[] = {"Order", "Amount", "Date", "Status", "A", "B", "C", "D", "E", "F"};
      for (std::size_t c = 0; c < cells.size(); ++c) {
        cells[c].SetData(titles[c]);
        cells[c].SetCellStyle(boldStyle_);
      }
      return;
    }
    cells[0].SetData(std::to_string(row));
    cells[0].SetCellType(KLNumber);
    cells[1].SetData(std::to_string(row % 9973) + "." + std::to_string(row % 100));
    cells[1].SetCellType(KLNumber);
    cells[2].SetData("2026-" + TwoDigits(1 + row % 12) + "-" + TwoDigits(1 + row % 28));
    cells[2].SetCellType(KLDateTime);
    cells[3].SetData(row % 7 == 0 ? "R&D" : "open");
    for (std::size_t c = 4; c < cells.size(); ++c)
      cells[c].SetData("item " + std::to_string(row * 10 + static_cast<int32_t>(c)));
    if (Subtotal(row)) {
      cells[0].SetData("Subtotal");
      cells[0].SetCellType(KLString);
      cells[0].SetCellStyle(boldStyle_);
    }
  }

  // The rows are computed, so they can be produced again for a second file.
  bool Restart() override { return true; }

 private:
  static bool Subtotal(int32_t row) { return row > 0 && row % 1000 == 0; }
  // 0 to 99 as two digits.
  static std::string TwoDigits(int32_t value) {
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  }

  int32_t rows_;
  int32_t boldStyle_;
};

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  if (rows <= 0 || rows > 1048576) {
    std::fprintf(stderr, "usage: %s [ROWS]   (1 to 1048576)\n", argv[0]);
    return 64;
  }
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  workbook.Styles().Items(0).Font().SetStyle(TFontStyles{fsBold});
  auto source = std::make_unique<OrderRows>(static_cast<int32_t>(rows), 0);
  TKSheet& sheet =
      *workbook.Sheets().Add(std::make_unique<TKRowSourceSheet>(&workbook, std::move(source)));
  sheet.SetName("Orders");
  sheet.SetColumnWidths(2, 70);  // the sheet's own columns, merged areas and options
  sheet.MergeCells().AddRectXY(4, 0, 9, 0);
  if (SaveSpreadsheetMLToFile(workbook, "orders.xml") != 0) {
    std::fprintf(stderr, "the save failed\n");
    return 1;
  }
  std::printf("wrote orders.xml: %ld rows x 10 columns\n", rows);
  return 0;
}
