/*
 * Exercises a sheet's grid, sizes, cells and copying through the public calls. Cells and the
 * options of columns and rows come into being as the two counts grow and vanish as they shrink;
 * those that remain keep their address and contents, which callers holding pointers rely on. Reads
 * outside the grid answer null or 0 and writes there do nothing, while a null source inside the
 * grid throws. ExpectGrid checks the shape of the grid after resizes, and the long resize test
 * adds its own record of what must survive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kelvane/model/kelvane.h"

namespace kelvane {
namespace {

// Checks the grid invariants: every position inside holds a distinct cell, every row and
// column has its options with this sheet as parent, nothing answers outside.
void ExpectGrid(const TKSheet& sheet, int32_t columns, int32_t rows) {
  // A failed ASSERT returns from this helper only, so the calling test goes on; here it keeps the
  // loops from running over a grid of the wrong size.
  ASSERT_EQ(sheet.ColumnCount(), columns);
  ASSERT_EQ(sheet.RowCount(), rows);
  for (int32_t c = 0; c < columns; ++c) {
    ASSERT_NE(sheet.Columns(c), nullptr) << "column " << c;
    EXPECT_EQ(sheet.Columns(c)->ParentSheet(), &sheet);
    for (int32_t r = 0; r < rows; ++r)
      ASSERT_NE(sheet.Cell(c, r), nullptr) << c << "," << r;
    EXPECT_EQ(sheet.Cell(c, rows), nullptr);
    EXPECT_EQ(sheet.Cell(c, -1), nullptr);
  }
  for (int32_t r = 0; r < rows; ++r) {
    ASSERT_NE(sheet.Rows(r), nullptr) << "row " << r;
    EXPECT_EQ(sheet.Rows(r)->ParentSheet(), &sheet);
    EXPECT_EQ(sheet.Cell(columns, r), nullptr);
    EXPECT_EQ(sheet.Cell(-1, r), nullptr);
  }
  EXPECT_EQ(sheet.Columns(columns), nullptr);
  EXPECT_EQ(sheet.Columns(-1), nullptr);
  EXPECT_EQ(sheet.Rows(rows), nullptr);
  EXPECT_EQ(sheet.Rows(-1), nullptr);
  // Outside the grid the size is 0, not the default width or height, so a caller can't take it for
  // that of a real column or row.
  EXPECT_EQ(sheet.ColumnWidths(columns), 0);
  EXPECT_EQ(sheet.RowHeights(rows), 0);
}

TEST(Sheet, NewSheetIsEmpty) {
  // A sheet may stand without a workbook; its options then start from the built-in values, such as
  // paper size 9.
  const TKSheet sheet(nullptr);
  ExpectGrid(sheet, 0, 0);
  EXPECT_EQ(sheet.Cell(0, 0), nullptr);
  EXPECT_EQ(sheet.ColumnWidths(0), 0);
  EXPECT_EQ(sheet.RowHeights(0), 0);
  EXPECT_EQ(sheet.Workbook(), nullptr);
  EXPECT_EQ(sheet.Name(), "");
  EXPECT_EQ(sheet.TabColor(), clWindow);
  EXPECT_EQ(sheet.DefaultRowHeight(), 12.75);
  EXPECT_EQ(sheet.DefaultColumnWidth(), 48);
  EXPECT_FALSE(sheet.Protected() || sheet.RightToLeft() || sheet.Selected());
  EXPECT_EQ(sheet.SheetOptions().PaperSize(), 9);
  EXPECT_EQ(sheet.MergeCells().Count(), 0);
}

TEST(Sheet, StartsFromTheWorkbooksDefaultSheetOptions) {
  TKelvane workbook;
  // The default has to be set before the sheet is built, as the test expects the constructor to
  // take it over.
  workbook.DefaultSheetOptions().SetPaperSize(8);
  const TKSheet sheet(&workbook);
  EXPECT_EQ(sheet.Workbook(), &workbook);
  EXPECT_EQ(sheet.SheetOptions().PaperSize(), 8);
}

TEST(Sheet, NewCellsAreEmptyStrings) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(20);
  sheet.SetRowCount(50);
  ExpectGrid(sheet, 20, 50);
  for (int32_t c = 0; c < 20; ++c) {
    for (int32_t r = 0; r < 50; ++r) {
      const TKCell& cell = *sheet.Cell(c, r);
      EXPECT_EQ(cell.CellType(), KLString);
      EXPECT_EQ(cell.CellStyle(), -1);
      EXPECT_TRUE(cell.Data().empty() && cell.Formula().empty() && cell.HRef().empty() &&
                  cell.HRefScreenTip().empty() && cell.Comment().empty() &&
                  cell.CommentAuthor().empty());
      EXPECT_FALSE(cell.ShowComment() || cell.AlwaysShowComment());
    }
  }
  EXPECT_EQ(sheet.Cell(20, 0), nullptr);
  EXPECT_EQ(sheet.Cell(0, 50), nullptr);
}

TEST(Sheet, RowsFirstOrColumnsFirstGiveTheSameGrid) {
  // While one count is 0 there are no cells, so the second call has to create all 21 of them
  // whichever axis comes first.
  TKSheet rowsFirst(nullptr);
  rowsFirst.SetRowCount(7);
  rowsFirst.SetColumnCount(3);
  TKSheet columnsFirst(nullptr);
  columnsFirst.SetColumnCount(3);
  columnsFirst.SetRowCount(7);
  ExpectGrid(rowsFirst, 3, 7);
  ExpectGrid(columnsFirst, 3, 7);
}

// Drives a sheet through a sequence of resizes against a reference map. After each step
// every surviving cell and options object must be the same object with its old contents,
// and every position created by the step must be fresh.
TEST(Sheet, ResizeSequencesKeepTheInvariantsAndTheSurvivors) {
  enum Axis { kColumns, kRows };
  // Besides growing and shrinking, the third sequence tries negative counts, a count equal to the
  // present one, and 0. Setting the columns to 0 removes the cells but must leave the options of
  // the 2 rows, and the 5 columns added afterwards must come with blank cells.
  const std::vector<std::vector<std::pair<Axis, int32_t>>> sequences = {
      {{kColumns, 2}, {kRows, 2}, {kColumns, 3}, {kRows, 3}, {kColumns, 2}, {kRows, 2}},
      {{kRows, 5}, {kColumns, 4}, {kRows, 1}, {kColumns, 6}, {kRows, 300}, {kColumns, 1}},
      {{kColumns, 3},
       {kRows, 3},
       {kColumns, -1},
       {kRows, -4},
       {kColumns, 3},
       {kRows, 0},
       {kRows, 2},
       {kColumns, 0},
       {kColumns, 5}},
      {{kColumns, 1}, {kRows, 600}, {kRows, 599}, {kColumns, 40}, {kRows, 1}, {kRows, 700}},
  };
  for (std::size_t s = 0; s < sequences.size(); ++s) {
    SCOPED_TRACE("sequence " + std::to_string(s));
    TKSheet sheet(nullptr);
    // Both maps record, for each living position, the object's address and the stamp written into
    // it. A position absent from its map must have been created by the latest step.
    std::map<std::pair<int32_t, int32_t>, std::pair<const TKCell*, std::string>> cells;
    std::map<std::pair<Axis, int32_t>, std::pair<const TKRowColOptions*, int32_t>> options;
    int32_t stamp = 0;
    for (const auto& [axis, count] : sequences[s]) {
      const int32_t oldColumns = sheet.ColumnCount();
      const int32_t oldRows = sheet.RowCount();
      if (axis == kColumns) sheet.SetColumnCount(count);
      if (axis == kRows) sheet.SetRowCount(count);
      // A negative count is expected to change nothing, and a resize along one axis leaves the
      // other count as it was.
      const int32_t columns = count < 0 || axis == kRows ? oldColumns : count;
      const int32_t rows = count < 0 || axis == kColumns ? oldRows : count;
      ExpectGrid(sheet, columns, rows);
      // Entries cut off by this step are forgotten, so that a position which returns in a later
      // step is expected to be blank instead of holding its old text.
      std::erase_if(
          cells, [&](const auto& e) { return e.first.first >= columns || e.first.second >= rows; });
      std::erase_if(options, [&](const auto& e) {
        return e.first.second >= (e.first.first == kColumns ? columns : rows);
      });
      for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
          TKCell* cell = sheet.Cell(c, r);
          auto it = cells.find({c, r});
          if (it == cells.end()) {
            // Text found here would mean that a removed cell came back with its contents. The new
            // cell then gets a number not used before in this sequence, so mixed-up cells can be
            // told apart.
            ASSERT_EQ(cell->Data(), "");
            std::string text = std::to_string(stamp++);
            cell->SetData(text);
            cell->SetComment(text);
            cells[{c, r}] = {cell, text};
          } else {
            // The address is compared as well as the text: a resize that moved cells and copied
            // their contents would pass the text checks but break pointers held by callers.
            ASSERT_EQ(cell, it->second.first) << c << "," << r;
            ASSERT_EQ(cell->Data(), it->second.second);
            ASSERT_EQ(cell->Comment(), it->second.second);
          }
        }
      }
      for (Axis a : {kColumns, kRows}) {
        for (int32_t i = 0; i < (a == kColumns ? columns : rows); ++i) {
          // Both sides are cast to the base they share, so one loop can serve columns and rows.
          TKRowColOptions* o = a == kColumns ? static_cast<TKRowColOptions*>(sheet.Columns(i))
                                             : static_cast<TKRowColOptions*>(sheet.Rows(i));
          auto it = options.find({a, i});
          if (it == options.end()) {
            ASSERT_EQ(o->StyleID(), -1);
            // Stamps start at 0 and only grow, so a stamped style can't be mistaken for the -1 of
            // fresh options.
            o->SetStyleID(stamp);
            options[{a, i}] = {o, stamp++};
          } else {
            ASSERT_EQ(o, it->second.first);
            ASSERT_EQ(o->StyleID(), it->second.second);
          }
        }
      }
    }
  }
}

TEST(Sheet, DefaultSizesAreRoundedToHundredths) {
  // 0.125 and 0.375 are exact in binary, so they are true ties, and ties go to the even hundredth:
  // 12.5 becomes 12 and 37.5 becomes 38. Negative values and NaN are ignored; -0.001 shows that
  // the sign is judged before rounding, which would otherwise give 0.
  const struct {
    double value, width, height;
  } cases[] = {{0.125, 0.12, 0.12}, {0.375, 0.38, 0.38},       {12.3456, 12.35, 12.35}, {0, 0, 0},
               {-1, 48, 12.75},     {std::nan(""), 48, 12.75}, {-0.001, 48, 12.75}};
  for (const auto& c : cases) {
    TKSheet sheet(nullptr);
    sheet.SetDefaultColumnWidth(c.value);
    sheet.SetDefaultRowHeight(c.value);
    EXPECT_DOUBLE_EQ(sheet.DefaultColumnWidth(), c.width) << c.value;
    EXPECT_DOUBLE_EQ(sheet.DefaultRowHeight(), c.height) << c.value;
  }
}

TEST(Sheet, NewDefaultSizesReachOnlyLaterColumnsAndRows) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(2);
  sheet.SetRowCount(2);
  sheet.SetDefaultColumnWidth(60);
  // The height 20.004 is rounded to 20 when set as the default. Rows and columns take the default
  // when they are created, so the first two keep 48 and 12.75.
  sheet.SetDefaultRowHeight(20.004);
  sheet.SetColumnCount(3);
  sheet.SetRowCount(3);
  EXPECT_EQ(sheet.ColumnWidths(1), 48);
  EXPECT_EQ(sheet.ColumnWidths(2), 60);
  EXPECT_EQ(sheet.RowHeights(1), 12.75);
  EXPECT_EQ(sheet.RowHeights(2), 20);
}

TEST(Sheet, WidthAndHeightSettersStoreExactValuesInsideTheGridOnly) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(5);
  sheet.SetRowCount(5);
  // With five columns the last index is 5 minus 1, so this write falls outside and is dropped.
  sheet.SetColumnWidths(5, 160);
  EXPECT_EQ(sheet.ColumnWidths(5), 0);
  sheet.SetColumnCount(20);
  sheet.SetColumnWidths(5, 160.005);
  EXPECT_EQ(sheet.ColumnWidths(5), 160.005);  // no rounding here
  EXPECT_EQ(sheet.Columns(5)->Width(), 160.005);
  // A negative width inside the grid and a valid width outside it are both ignored, so the earlier
  // value remains.
  sheet.SetColumnWidths(5, -1);
  sheet.SetColumnWidths(-1, 10);
  EXPECT_EQ(sheet.ColumnWidths(5), 160.005);
  sheet.SetRowHeights(4, 30);
  sheet.SetRowHeights(5, 30);
  sheet.SetRowHeights(4, std::nan(""));
  EXPECT_EQ(sheet.RowHeights(4), 30);
  EXPECT_EQ(sheet.Rows(4)->Height(), 30);
  EXPECT_EQ(sheet.RowHeights(5), 0);
}

TEST(Sheet, SetCellCopiesIntoTheExistingCell) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(2);
  sheet.SetRowCount(2);
  // The address is taken before SetCell to show that the cell is filled in place and not replaced
  // by another object.
  TKCell* target = sheet.Cell(1, 1);
  TKCell source;
  source.SetData("42");
  source.SetCellType(KLNumber);
  source.SetHRef("https://example.org/");
  source.SetHRefScreenTip("tip");
  sheet.SetCell(1, 1, &source);
  EXPECT_EQ(sheet.Cell(1, 1), target);
  EXPECT_EQ(target->Data(), "42");
  EXPECT_EQ(target->CellType(), KLNumber);
  EXPECT_EQ(target->HRef(), "https://example.org/");
  EXPECT_EQ(target->HRefScreenTip(), "tip");

  sheet.SetCell(2, 0, &source);  // outside: nothing, also with none
  sheet.SetCell(0, 2, nullptr);
  sheet.SetColumns(2, nullptr);
  sheet.SetRows(-1, nullptr);
  EXPECT_EQ(sheet.Cell(0, 0)->Data(), "");
}

// Inside the grid a null source is an error, while outside it the same call does nothing. The
// cell, column and row are given values first, so that a call which reset them before throwing
// would be noticed.
TEST(Sheet, SettingNoneInsideTheGridIsRefusedAndChangesNothing) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(1);
  sheet.SetRowCount(1);
  sheet.Cell(0, 0)->SetData("kept");
  sheet.Columns(0)->SetStyleID(3);
  sheet.Rows(0)->SetStyleID(4);
  const struct {
    // The lambdas hold the sheet by reference, so all three calls act on the one whose contents
    // are checked at the end.
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { sheet.SetCell(0, 0, nullptr); }, "Cannot assign a Nil to a TKCell."},
      {[&] { sheet.SetColumns(0, nullptr); }, "Cannot assign a Nil to a TKColOptions."},
      {[&] { sheet.SetRows(0, nullptr); }, "Cannot assign a Nil to a TKRowOptions."},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // ADD_FAILURE records the error and carries on, where FAIL would leave the test and skip the
      // remaining cases.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(sheet.Cell(0, 0)->Data(), "kept");
  EXPECT_EQ(sheet.Columns(0)->StyleID(), 3);
  EXPECT_EQ(sheet.Rows(0)->StyleID(), 4);
}

TEST(Sheet, ClearEmptiesTheGridAndKeepsEverythingElse) {
  TKSheet sheet(nullptr);
  sheet.SetName("Data");
  sheet.SetTabColor(0xFF);
  sheet.SetProtected(true);
  sheet.SetDefaultColumnWidth(70);
  sheet.SheetOptions().SetMarginTop(3);
  sheet.SetColumnCount(4);
  sheet.SetRowCount(4);
  // The result 0 means that the area was accepted.
  ASSERT_EQ(sheet.MergeCells().AddRectXY(0, 0, 1, 1), 0);
  sheet.Clear();
  ExpectGrid(sheet, 0, 0);
  // The merged area outlives the grid it lay in, so after Clear the list can name cells that no
  // longer exist.
  EXPECT_EQ(sheet.MergeCells().Count(), 1);
  EXPECT_EQ(sheet.Name(), "Data");
  EXPECT_EQ(sheet.TabColor(), 0xFF);
  EXPECT_TRUE(sheet.Protected());
  EXPECT_EQ(sheet.DefaultColumnWidth(), 70);
  EXPECT_EQ(sheet.SheetOptions().MarginTop(), 3);
  // The new column takes the width 70 set before Clear, which shows that the default is still in
  // use and not only readable.
  sheet.SetColumnCount(1);  // the grid can grow again
  sheet.SetRowCount(1);
  EXPECT_EQ(sheet.ColumnWidths(0), 70);
}

TEST(Sheet, VisibilityIgnoresUnknownValuesAndIsCopied) {
  TKSheet sheet(nullptr);
  EXPECT_EQ(sheet.Visibility(), KSheetVisible);
  // A value other than the starting one is set first, so that ignoring the unknown 3 can be told
  // from falling back to visible.
  sheet.SetVisibility(KSheetVeryHidden);
  sheet.SetVisibility(static_cast<TKSheetVisibility>(3));
  EXPECT_EQ(sheet.Visibility(), KSheetVeryHidden);
  TKSheet copy(nullptr);
  copy.Assign(&sheet);
  EXPECT_EQ(copy.Visibility(), KSheetVeryHidden);
}

TEST(Cell, AssignCopiesAllTenMembersAndOwnsItsTexts) {
  TKCell source;
  source.SetFormula("=R1C1+1");
  source.SetData("2");
  source.SetHRef("#Sheet2!A1");
  source.SetHRefScreenTip("go\nthere");
  source.SetComment("note");
  source.SetCommentAuthor("Ann");
  source.SetAlwaysShowComment(true);
  source.SetShowComment(true);
  source.SetCellType(KLError);
  source.SetCellStyle(7);
  TKCell copy;
  copy.Assign(&source);
  // Changing the source now would show in the copy if the two shared their texts.
  source.SetFormula("=0");
  source.SetComment("");
  EXPECT_EQ(copy.Formula(), "=R1C1+1");
  EXPECT_EQ(copy.Data(), "2");
  EXPECT_EQ(copy.HRef(), "#Sheet2!A1");
  EXPECT_EQ(copy.HRefScreenTip(), "go\nthere");
  EXPECT_EQ(copy.Comment(), "note");
  EXPECT_EQ(copy.CommentAuthor(), "Ann");
  EXPECT_TRUE(copy.AlwaysShowComment());
  EXPECT_TRUE(copy.ShowComment());
  EXPECT_EQ(copy.CellType(), KLError);
  EXPECT_EQ(copy.CellStyle(), 7);

  const TKCell empty;
  copy.Assign(&empty);  // an empty source clears the rare texts too
  EXPECT_EQ(copy.Formula(), "");
  EXPECT_EQ(copy.HRef(), "");
  EXPECT_EQ(copy.CommentAuthor(), "");
  EXPECT_EQ(copy.CellStyle(), -1);
}

// Clearing one of these texts must leave the others alone: the link "x" survives when the author
// is emptied. The first call sets an empty text on a cell that has none yet, which must work too.
TEST(Cell, RareTextsCanBeClearedAndSetAgain) {
  TKCell cell;
  cell.SetHRef("");
  EXPECT_EQ(cell.HRef(), "");
  cell.SetCommentAuthor("Ann");
  cell.SetHRef("x");
  cell.SetCommentAuthor("");
  EXPECT_EQ(cell.CommentAuthor(), "");
  EXPECT_EQ(cell.HRef(), "x");
  EXPECT_EQ(cell.Formula(), "");
}

}  // namespace
}  // namespace kelvane
