// The sheet's cell store, its on-demand row and column options, and the cell's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "tests/model/allocations.h"

namespace kelvane {
namespace {

// Allocations made by a call.
template <typename Call>
int64_t AllocationsOf(Call call) {
  const int64_t before = test::Allocations();
  call();
  return test::Allocations() - before;
}

enum Axis { kColumns, kRows };
using Steps = std::vector<std::pair<Axis, int32_t>>;

// Stamps every new cell and options object (made through the non-const getters) and checks
// after each step that the survivors are the same objects with their contents, that new
// positions are fresh and that dropped ones are gone.
void RunSteps(const Steps& steps) {
  TKSheet sheet(nullptr);
  std::map<std::pair<int32_t, int32_t>, std::pair<const TKCell*, std::string>> cells;
  std::map<std::pair<Axis, int32_t>, std::pair<const TKRowColOptions*, int32_t>> options;
  int32_t stamp = 0;
  for (const auto& [axis, count] : steps) {
    SCOPED_TRACE((axis == kColumns ? "columns " : "rows ") + std::to_string(count));
    if (axis == kColumns) sheet.SetColumnCount(count);
    if (axis == kRows) sheet.SetRowCount(count);
    const int32_t columns = sheet.ColumnCount();
    const int32_t rows = sheet.RowCount();
    std::erase_if(
        cells, [&](const auto& e) { return e.first.first >= columns || e.first.second >= rows; });
    std::erase_if(options, [&](const auto& e) {
      return e.first.second >= (e.first.first == kColumns ? columns : rows);
    });
    ASSERT_EQ(sheet.Cell(columns, 0), nullptr);
    ASSERT_EQ(sheet.Cell(0, rows), nullptr);
    ASSERT_EQ(sheet.RowCells(rows), nullptr);
    ASSERT_EQ(sheet.RowCells(-1), nullptr);
    for (int32_t r = 0; r < rows; ++r) {
      TKCell* row = sheet.RowCells(r);
      for (int32_t c = 0; c < columns; ++c) {
        TKCell* cell = sheet.Cell(c, r);
        ASSERT_NE(cell, nullptr);
        if (row != nullptr) {
          ASSERT_EQ(row + c, cell) << c << "," << r;
        }
        auto it = cells.find({c, r});
        if (it == cells.end()) {
          ASSERT_TRUE(cell->DataView().empty() && cell->CellStyle() == -1) << c << "," << r;
          // Every other cell keeps a long text, so heap texts must survive too.
          std::string text = std::to_string(stamp++);
          if (stamp % 2 == 0) text += " and a text longer than fifteen bytes";
          cell->SetData(text);
          cell->SetCellStyle(stamp);
          cells[{c, r}] = {cell, text};
        } else {
          ASSERT_EQ(cell, it->second.first) << c << "," << r;
          ASSERT_EQ(cell->DataView(), it->second.second) << c << "," << r;
        }
      }
    }
    for (Axis a : {kColumns, kRows}) {
      // Every third index gets its own options object.
      for (int32_t i = 0; i < (a == kColumns ? columns : rows); i += 3) {
        TKRowColOptions* o = a == kColumns ? static_cast<TKRowColOptions*>(sheet.Columns(i))
                                           : static_cast<TKRowColOptions*>(sheet.Rows(i));
        auto it = options.find({a, i});
        if (it == options.end()) {
          ASSERT_EQ(o->StyleID(), -1);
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

// Chunks of a one-column band hold 1, 1, 2, 4 ... 1024 rows; a band of 2000 columns holds one
// row per chunk; columns added to existing rows make a band, and a shrink leaves spare width
// that the next growth fills.
TEST(CellStore, ResizesAcrossChunksAndBandsKeepTheSurvivors) {
  const std::vector<Steps> table = {
      {{kColumns, 1}, {kRows, 1}, {kRows, 2}, {kRows, 3}, {kRows, 5}, {kRows, 1025}, {kRows, 2100}},
      {{kRows, 2100}, {kColumns, 1}, {kRows, 1024}, {kRows, 1023}, {kRows, 2049}, {kRows, 1}},
      {{kColumns, 3}, {kRows, 40}, {kColumns, 4}, {kColumns, 9}, {kRows, 300}, {kColumns, 2}},
      {{kColumns, 6}, {kRows, 50}, {kColumns, 3}, {kColumns, 5}, {kColumns, 8}, {kRows, 700}},
      {{kColumns, 2},
       {kRows, 5},
       {kColumns, 4},
       {kColumns, 7},
       {kColumns, 3},
       {kColumns, 0},
       {kColumns, 2},
       {kRows, 9}},
      {{kColumns, 2}, {kRows, 5}, {kColumns, 6}, {kRows, 0}, {kColumns, 9}, {kRows, 4}},
      {{kColumns, 2000}, {kRows, 3}, {kColumns, 2001}, {kRows, 5}, {kColumns, 1999}, {kRows, 2}},
      {{kRows, 3}, {kColumns, 1}, {kColumns, 2}, {kColumns, 3}, {kColumns, 4}, {kRows, 600}},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("sequence " + std::to_string(i));
    RunSteps(table[i]);
  }
}

// A row lies in one stretch while one band holds every column: the columns set before the
// rows, or added while there were no rows. Columns added to existing rows split it.
TEST(CellStore, RowCellsAreTheRowsStretchWhileItHasOne) {
  TKSheet sheet(nullptr);
  EXPECT_EQ(sheet.RowCells(0), nullptr);
  sheet.SetRowCount(3);
  EXPECT_EQ(sheet.RowCells(0), nullptr) << "no columns, no cells";
  sheet.SetColumnCount(4);
  sheet.SetRowCount(2000);
  for (int32_t r = 0; r < sheet.RowCount(); ++r)
    ASSERT_EQ(sheet.RowCells(r), sheet.Cell(0, r)) << r;
  const TKSheet& reading = sheet;
  EXPECT_EQ(reading.RowCells(1999), reading.Cell(0, 1999));
  sheet.SetColumnCount(6);
  EXPECT_EQ(sheet.RowCells(0), nullptr);
  EXPECT_NE(sheet.Cell(5, 1999), nullptr);
  sheet.SetColumnCount(4);
  EXPECT_EQ(sheet.RowCells(7), sheet.Cell(0, 7)) << "the split's band is gone";
}

// Each allocation a growth makes fails in turn: the grid, its cells and its options stay as
// they were, and the same growth then succeeds.
TEST(CellStore, AGrowthThatRunsOutOfMemoryLeavesTheGridAsItWas) {
  const Steps growths[] = {{{kRows, 3000}}, {{kColumns, 9}}, {{kColumns, 2500}}, {{kRows, 5}}};
  for (const Steps& growth : growths) {
    const auto [axis, count] = growth.front();
    for (int64_t budget = 0;; ++budget) {
      TKSheet sheet(nullptr);
      sheet.SetColumnCount(3);
      sheet.SetRowCount(4);
      sheet.SetColumnCount(5);  // two bands
      sheet.SetColumnCount(4);  // spare width in the second
      sheet.Cell(3, 3)->SetData("a long text that lives on the heap");
      TKRowOptions* row = sheet.Rows(2);
      row->SetHeight(30);
      test::FailAfter(budget);
      bool failed = false;
      try {
        if (axis == kColumns) sheet.SetColumnCount(count);
        if (axis == kRows) sheet.SetRowCount(count);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      test::FailAfter(-1);
      if (!failed) break;
      SCOPED_TRACE("allocation " + std::to_string(budget) + " failed");
      ASSERT_EQ(sheet.ColumnCount(), 4);
      ASSERT_EQ(sheet.RowCount(), 4);
      EXPECT_EQ(sheet.Cell(3, 3)->Data(), "a long text that lives on the heap");
      EXPECT_EQ(sheet.Rows(2), row);
      EXPECT_EQ(sheet.RowHeights(2), 30);
      EXPECT_EQ(sheet.Cell(4, 0), nullptr);
      EXPECT_EQ(sheet.Cell(0, 4), nullptr);
      if (axis == kColumns) sheet.SetColumnCount(count);
      if (axis == kRows) sheet.SetRowCount(count);
      ASSERT_EQ(axis == kColumns ? sheet.ColumnCount() : sheet.RowCount(), count);
      EXPECT_EQ(sheet.Cell(3, 3)->Data(), "a long text that lives on the heap");
      // Every position its own cell.
      for (int pass = 0; pass < 2; ++pass) {
        for (int32_t r = 0; r < sheet.RowCount(); ++r) {
          for (int32_t c = 0; c < sheet.ColumnCount(); ++c) {
            const std::string text = std::to_string(c) + "," + std::to_string(r);
            if (pass == 0) {
              sheet.Cell(c, r)->SetData(text);
            } else {
              ASSERT_EQ(sheet.Cell(c, r)->DataView(), text);
            }
          }
        }
      }
    }
  }
}

// What the writers do, reading a sheet through const: nothing is allocated, neither cells
// nor options objects, and every row and column reads its defaults.
TEST(CellStore, ReadingThroughConstAllocatesNothing) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(300);
  sheet.SetRowCount(5000);
  const TKSheet& view = sheet;
  int64_t pageBreaks = 0;
  const int64_t made = AllocationsOf([&] {
    for (int32_t r = 0; r < view.RowCount(); ++r) {
      pageBreaks += view.Rows(r)->PageBreak() + (view.RowHeights(r) != 12.75);
      for (int32_t c = 0; c < view.ColumnCount(); ++c)
        pageBreaks += !view.Cell(c, r)->DataView().empty();
    }
    for (int32_t c = 0; c < view.ColumnCount(); ++c)
      pageBreaks += view.Columns(c)->PageBreak() + (view.ColumnWidths(c) != 48);
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(pageBreaks, 0);
}

// Options an index has not made yet read as a new object would have read when the index was
// added, through const and once made; changes reach only the index's own object.
TEST(LazyOptions, DefaultsAreThoseOfTheTimeTheIndexWasAdded) {
  TKelvane workbook;
  workbook.SetHorPixelSize(0.5);
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  const TKSheet& view = sheet;
  sheet.SetRowCount(2);
  sheet.SetDefaultRowHeight(20);
  sheet.SetRowCount(4);
  sheet.SetDefaultRowHeight(30);
  sheet.SetColumnCount(1);
  sheet.SetDefaultColumnWidth(10);
  sheet.SetColumnCount(3);
  for (int32_t r = 0; r < 4; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const double height = r < 2 ? 12.75 : 20;
    const TKRowOptions& read = *view.Rows(r);
    EXPECT_EQ(read.Height(), height);
    EXPECT_EQ(view.RowHeights(r), height);
    EXPECT_EQ(read.ParentSheet(), &sheet);
    EXPECT_EQ(read.HeightPix(), PointsToPixels(height, 0.5));
    EXPECT_FALSE(read.Hidden() || read.PageBreak());
    EXPECT_TRUE(read.AutoFit());
    EXPECT_EQ(read.StyleID(), -1);
    EXPECT_EQ(read.ClassName(), "TKRowOptions");
  }
  EXPECT_EQ(view.Columns(0)->Width(), 48);
  EXPECT_EQ(view.Columns(2)->Width(), 10);
  // Made after the default changed: still the default of its time.
  TKRowOptions* own = sheet.Rows(1);
  EXPECT_EQ(own->Height(), 12.75);
  own->SetHidden(true);
  EXPECT_EQ(view.Rows(1), own);
  EXPECT_TRUE(view.Rows(1)->Hidden());
  EXPECT_FALSE(view.Rows(0)->Hidden());
  sheet.SetColumnWidths(2, 7);
  EXPECT_EQ(view.ColumnWidths(2), 7);
  EXPECT_EQ(view.ColumnWidths(1), 10);
  // A dropped index comes back with the defaults of its new time.
  sheet.SetRowCount(1);
  sheet.SetRowCount(3);
  EXPECT_FALSE(view.Rows(1)->Hidden());
  EXPECT_EQ(view.RowHeights(1), 30);
  EXPECT_EQ(view.RowHeights(0), 12.75);
  sheet.Clear();
  sheet.SetRowCount(1);
  EXPECT_EQ(view.RowHeights(0), 30);
}

TEST(LazyOptions, AssignGivesEveryIndexTheSourcesOptionsAndKeepsTheTargetsObjects) {
  TKSheet source(nullptr);
  source.SetRowCount(600);
  source.SetDefaultRowHeight(15);
  source.SetRowCount(700);
  source.SetColumnCount(4);
  source.Rows(650)->SetPageBreak(true);
  source.Columns(3)->SetStyleID(5);
  TKSheet target(nullptr);
  target.SetDefaultRowHeight(40);
  target.SetRowCount(800);
  target.SetColumnCount(2);
  TKRowOptions* kept = target.Rows(10);
  kept->SetHidden(true);
  target.Rows(750)->SetHidden(true);
  target.Assign(&source);
  const TKSheet& view = target;
  ASSERT_EQ(view.RowCount(), 700);
  for (int32_t r = 0; r < 700; ++r) {
    ASSERT_EQ(view.RowHeights(r), r < 600 ? 12.75 : 15) << r;
    ASSERT_EQ(view.Rows(r)->PageBreak(), r == 650) << r;
    ASSERT_FALSE(view.Rows(r)->Hidden()) << r;
    ASSERT_EQ(view.Rows(r)->ParentSheet(), &target);
  }
  EXPECT_EQ(target.Rows(10), kept);
  EXPECT_EQ(view.Columns(3)->StyleID(), 5);
  EXPECT_EQ(view.Columns(0)->StyleID(), -1);
  // The source's own objects stay its own.
  target.Rows(650)->SetPageBreak(false);
  EXPECT_TRUE(source.Rows(650)->PageBreak());
  // New rows of the target take its default, which Assign took from the source.
  target.SetRowCount(701);
  EXPECT_EQ(view.RowHeights(700), 15);
}

TEST(CellText, KeepsAnyBytesInPlaceOrOnTheHeap) {
  const std::string texts[] = {"",
                               "a",
                               std::string(15, 'x'),
                               std::string(16, 'y'),
                               std::string("nul\0inside", 10),
                               std::string("fifteen\0bytes..", 15),
                               std::string(1 << 16, 'z')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes");
    TKCell cell;
    cell.SetData(text);
    EXPECT_EQ(cell.Data(), text);
    EXPECT_EQ(cell.DataView(), text);
    // Every size over every other: in place to heap and back, in both directions.
    for (const std::string& other : texts) {
      TKCell target;
      target.SetData(other);
      target.Assign(&cell);
      EXPECT_EQ(target.Data(), text);
      target.SetData(other);
      EXPECT_EQ(target.Data(), other);
      EXPECT_EQ(cell.Data(), text);
    }
    cell.Assign(&cell);
    EXPECT_EQ(cell.Data(), text);
    // A copy of Data stays as it was when the cell changes.
    const std::string copy = cell.Data();
    cell.SetData("changed");
    EXPECT_EQ(copy, text);
  }
}

TEST(CellText, TakesItsOwnBytes) {
  for (const std::string& text : {std::string("short text"), std::string(40, 'q')}) {
    TCellText held;
    held.Assign(text);
    held.Assign(held.View());
    EXPECT_EQ(held.View(), text);
    held.Assign(held.View().substr(3));
    EXPECT_EQ(held.View(), text.substr(3));
    const TCellText& same = held;
    held = same;
    EXPECT_EQ(held.View(), text.substr(3));
    const TCellText copy = held;
    held.Assign("");
    EXPECT_TRUE(held.Empty());
    EXPECT_EQ(copy.View(), text.substr(3));
  }
}

}  // namespace
}  // namespace kelvane
