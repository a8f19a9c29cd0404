/*
 * Checks a sheet whose cells come from a row source, which fills one row at a time as rows are
 * asked for. Reading goes forward: a jump ahead fills the rows between, while going back needs a
 * source that can start again from row 0. The options of passed rows stay readable although their
 * cells do not. Generator is the source used in most tests; its cell texts name row and column,
 * and its log records which rows were filled and in what order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/toolkit/persistent.h"
#include "tests/support/rowsourcecopy.h"

namespace kelvane {
namespace {

// Cell (c, r) holds "r:c"; row 2 is taller and breaks the page; fills are logged.
class Generator : public TKRowSource {
 public:
  // The log may be null and is not owned. It must outlive the sheet, so tests declare it first.
  Generator(int32_t columns, int32_t rows, bool restartable, std::vector<int32_t>* log)
      : columns_(columns), rows_(rows), restartable_(restartable), log_(log) {}
  int32_t ColumnCount() const override { return columns_; }
  int32_t RowCount() const override { return rows_; }
  void FillRowOptions(int32_t row, TKRowOptions& options) override {
    if (row == 2) {
      options.SetHeight(30);
      options.SetPageBreak(true);
    }
  }
  void FillRow(int32_t row, std::span<TKCell> cells) override {
    // Thrown before any cell is set or the row is logged.
    if (row == failAt) throw std::runtime_error("generator failed");
    for (std::size_t c = 0; c < cells.size(); ++c)
      cells[c].SetData(std::to_string(row) + ":" + std::to_string(c));
    // Row 1 leaves its second cell blank; its blank must not show the row before.
    if (row == 1 && cells.size() > 1) cells[1].SetData("");
    // Only row 0 gets a comment and a style, so either one appearing in a later row would be a
    // leftover.
    if (row == 0 && !cells.empty()) {
      cells[0].SetComment("note");
      cells[0].SetShowComment(true);
      cells[0].SetCellStyle(0);
    }
    if (log_ != nullptr) log_->push_back(row);
  }
  // Nothing has to be rewound, since each row is computed from its number alone; the answer just
  // allows or forbids starting over.
  bool Restart() override { return restartable_; }

  // The row whose fill throws. -1 matches no row; a test sets it before handing the generator to
  // the sheet.
  int32_t failAt = -1;

 private:
  int32_t columns_;
  int32_t rows_;
  bool restartable_;
  std::vector<int32_t>* log_;
};

// Makes a sheet outside any workbook. The generator moves into the sheet, which is why tests watch
// it through the log.
std::unique_ptr<TKRowSourceSheet> MakeSheet(int32_t columns, int32_t rows, bool restartable,
                                            std::vector<int32_t>* log = nullptr) {
  return std::make_unique<TKRowSourceSheet>(
      nullptr, std::make_unique<Generator>(columns, rows, restartable, log));
}

TEST(RowSourceSheet, TakesItsShapeFromTheSourceAndAnswersNothingOutside) {
  const auto sheet = MakeSheet(3, 5, false);
  EXPECT_EQ(sheet->ColumnCount(), 3);
  EXPECT_EQ(sheet->RowCount(), 5);
  EXPECT_TRUE(sheet->StreamsRows());
  EXPECT_EQ(sheet->CurrentRow(), -1);
  // One step outside on each of the four sides.
  for (const auto& [c, r] :
       std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {3, 0}, {0, -1}, {0, 5}})
    EXPECT_EQ(sheet->Cell(c, r), nullptr) << c << "," << r;
  EXPECT_EQ(sheet->RowCells(-1), nullptr);
  EXPECT_EQ(sheet->RowCells(5), nullptr);
  EXPECT_EQ(sheet->Rows(5), nullptr);
  EXPECT_EQ(sheet->Rows(-1), nullptr);
  EXPECT_EQ(sheet->CurrentRow(), -1) << "nothing outside the sheet is filled";
  ASSERT_NE(sheet->Columns(2), nullptr);
  EXPECT_EQ(sheet->ColumnWidths(2), 48);
  EXPECT_EQ(sheet->Columns(3), nullptr);

  // The shape stays the source's.
  sheet->SetRowCount(1);
  // Calls that would reshape an ordinary sheet have no effect here.
  sheet->SetColumnCount(9);
  sheet->Clear();
  EXPECT_EQ(sheet->ColumnCount(), 3);
  EXPECT_EQ(sheet->RowCount(), 5);

  // A missing source makes a sheet of no columns and no rows instead of failing.
  const auto empty = std::make_unique<TKRowSourceSheet>(nullptr, nullptr);
  EXPECT_EQ(empty->ColumnCount(), 0);
  EXPECT_EQ(empty->RowCount(), 0);
  EXPECT_EQ(empty->Cell(0, 0), nullptr);
  EXPECT_EQ(empty->RowCells(0), nullptr);
}

TEST(RowSourceSheet, FillsEachRowOnceInOrderAndBlankBeforeTheSource) {
  std::vector<int32_t> log;
  const auto sheet = MakeSheet(2, 6, false, &log);
  // Reading through a const reference fills rows too, so a const sheet still moves forward.
  const TKSheet& view = *sheet;
  EXPECT_EQ(view.Cell(0, 0)->Data(), "0:0");
  EXPECT_TRUE(view.Cell(0, 0)->ShowComment());
  EXPECT_EQ(view.Cell(1, 0)->Data(), "0:1");
  // A jump forward fills the rows between.
  EXPECT_EQ(view.Cell(1, 3)->Data(), "3:1");
  EXPECT_EQ(log, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(view.Cell(0, 3)->Data(), "3:0");
  EXPECT_FALSE(view.Cell(0, 3)->ShowComment()) << "row 0's comment stays with row 0";
  EXPECT_EQ(view.Cell(0, 3)->CellStyle(), -1);
  EXPECT_EQ(sheet->CurrentRow(), 3);
  EXPECT_EQ(log.size(), 4u);
  // The row's cells side by side, reached as Cell reaches them.
  const TKCell* row = view.RowCells(4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row[1].Data(), "4:1");
  EXPECT_EQ(&row[1], view.Cell(1, 4));
  // Five fills for rows 0 to 4: RowCells filled row 4, and Cell then found it current.
  EXPECT_EQ(log.size(), 5u);
}

TEST(RowSourceSheet, CellsOfARowThatIsBlankWhereTheSourceSetsNothing) {
  const auto sheet = MakeSheet(2, 3, false);
  EXPECT_EQ(sheet->Cell(1, 0)->Data(), "0:1");
  EXPECT_EQ(sheet->Cell(1, 1)->Data(), "");
}

TEST(RowSourceSheet, AnEarlierRowIsAnErrorWithoutRestartAndFilledAgainWithIt) {
  {
    const auto sheet = MakeSheet(2, 6, false);
    sheet->SetName("Once");
    ASSERT_NE(sheet->Cell(0, 4), nullptr);
    // Caught by hand because the text is checked as well. The message counts rows from 1, so rows
    // 1 and 4 appear as 2 and 5.
    try {
      sheet->Cell(0, 1);
      FAIL() << "an earlier row answered";
    } catch (const ERowSourceError& error) {
      EXPECT_STREQ(error.what(),
                   "sheet 'Once': row 2 was asked for after row 5, and the source of its rows "
                   "cannot start again");
    }
    // The current row is still there.
    EXPECT_EQ(sheet->Cell(1, 4)->Data(), "4:1");
  }
  {
    std::vector<int32_t> log;
    const auto sheet = MakeSheet(2, 6, true, &log);
    ASSERT_EQ(sheet->Cell(0, 4)->Data(), "4:0");
    EXPECT_EQ(sheet->Cell(0, 1)->Data(), "1:0");
    // Going back from row 4 to row 1 starts over at row 0, so every row up to the wanted one is
    // filled again.
    EXPECT_EQ(log, (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1}));
  }
}

TEST(RowSourceSheet, OptionsOfPassedRowsStayKnown) {
  const auto sheet = MakeSheet(1, 5, false);
  // Applies to rows for which the source sets no height; row 2 keeps the 30 its source gives it.
  sheet->SetDefaultRowHeight(15);
  EXPECT_EQ(sheet->RowHeights(0), 15);
  ASSERT_NE(sheet->Rows(2), nullptr);
  EXPECT_TRUE(sheet->Rows(2)->PageBreak());
  EXPECT_EQ(sheet->RowHeights(2), 30);
  // A change made from outside the source must also survive the move to row 4.
  sheet->Rows(3)->SetHidden(true);  // set by the program on the current row
  ASSERT_NE(sheet->Cell(0, 4), nullptr);
  // Passed rows, as the writers read page breaks after the cells.
  EXPECT_TRUE(sheet->Rows(2)->PageBreak());
  EXPECT_EQ(sheet->RowHeights(2), 30);
  EXPECT_TRUE(sheet->Rows(3)->Hidden());
  EXPECT_FALSE(sheet->Rows(1)->PageBreak());
  EXPECT_EQ(sheet->RowHeights(1), 15);
  EXPECT_EQ(sheet->RowHeights(0), 15);
  EXPECT_EQ(sheet->CurrentRow(), 4) << "options of passed rows fill nothing";
}

TEST(RowSourceSheet, AFailedRowIsNeverAnswered) {
  auto generator = std::make_unique<Generator>(2, 5, false, nullptr);
  generator->failAt = 2;
  TKRowSourceSheet sheet(nullptr, std::move(generator));
  ASSERT_EQ(sheet.Cell(0, 1)->Data(), "1:0");
  EXPECT_THROW(sheet.Cell(0, 2), std::runtime_error);
  // The first failure passes on the source's own exception. After that the sheet refuses every row
  // asked for, even row 1, which it had answered before.
  for (const int32_t row : {1, 2, 3}) {
    EXPECT_THROW(sheet.Cell(0, row), ERowSourceError) << row;
    EXPECT_THROW(sheet.Rows(row), ERowSourceError) << row;
    EXPECT_THROW(sheet.RowCells(row), ERowSourceError) << row;
  }
}

TEST(RowSourceSheet, RefusesAssignAndCopiesIntoAnOrdinarySheetWithARestartingSource) {
  TKSheet ordinary(nullptr);
  ordinary.SetColumnCount(2);
  ordinary.SetRowCount(2);
  const auto sheet = MakeSheet(3, 4, true);
  try {
    // An ordinary sheet cannot be assigned here, because the rows belong to the source.
    sheet->Assign(&ordinary);
    FAIL() << "assigned";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Cannot assign a TKSheet to a TKRowSourceSheet.");
  }
  // The ordinary sheet gives up its 2 by 2 shape for 3 by 4. It holds all rows at once, so row 0
  // can be read after row 3.
  ordinary.Assign(sheet.get());
  ASSERT_EQ(ordinary.ColumnCount(), 3);
  ASSERT_EQ(ordinary.RowCount(), 4);
  EXPECT_EQ(ordinary.Cell(2, 3)->Data(), "3:2");
  EXPECT_EQ(ordinary.Cell(0, 0)->Comment(), "note");
  EXPECT_EQ(ordinary.Cell(1, 1)->Data(), "");
  EXPECT_TRUE(ordinary.Rows(2)->PageBreak());
}

TEST(RowSourceSheet, JoinsAWorkbookThroughAdd) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  // The list takes over the sheet and returns a plain pointer to it for further use.
  TKSheet* added = workbook.Sheets().Add(std::make_unique<TKRowSourceSheet>(
      &workbook, std::make_unique<Generator>(1, 2, false, nullptr)));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(workbook.Sheets().Count(), 2);
  EXPECT_EQ(workbook.Sheets().Sheet(1), added);
  EXPECT_EQ(added->Workbook(), &workbook);
  // Adding null gives null back and leaves the count alone.
  EXPECT_EQ(workbook.Sheets().Add(nullptr), nullptr);
  EXPECT_EQ(workbook.Sheets().Count(), 2);
}

TEST(RowSourceSheet, AStreamedCopyShowsTheModelsCells) {
  TKelvane model;
  model.Sheets().SetCount(1);
  TKSheet& sheet = *model.Sheets().Sheet(0);
  sheet.SetColumnCount(2);
  sheet.SetRowCount(3);
  sheet.Cell(1, 2)->SetData("x");
  sheet.Cell(1, 2)->SetHRef("#A1");
  sheet.Rows(1)->SetStyleID(0);
  TKelvane copy;
  const auto sources = testsupport::StreamedCopy(model, copy);
  // Read from the top down, options of row 1 before the cell in row 2, so that no row is needed
  // twice.
  const TKSheet& streamed = *copy.Sheets().Sheet(0);
  EXPECT_EQ(streamed.Rows(1)->StyleID(), 0);
  EXPECT_EQ(streamed.Cell(1, 2)->HRef(), "#A1");
  // One count per row: reading the options and then a cell further down filled each of the three
  // rows once.
  EXPECT_EQ(sources[0]->Fills(), (std::vector<int32_t>{1, 1, 1}));
}

}  // namespace
}  // namespace kelvane
