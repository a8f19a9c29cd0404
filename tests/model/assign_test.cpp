/*
 * Checks Assign across the model's classes: which sources it refuses and with what message, what a
 * sheet takes over from another, and that a refused source or the object itself leaves the target
 * as it was. The sheet tests start from FillSource, whose values differ by column and row, so that
 * swapped or shifted indexes show up in the comparisons. Targets are given another shape or
 * contents of their own first, to prove that old data goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"

namespace kelvane {
namespace {

// One object of every copyable class of the model.
struct Objects {
  // Declared first because sheets and sheet take its address in their initializers; members are
  // destroyed in reverse order, so it also outlives both.
  TKelvane workbook;
  TKSheets sheets{&workbook};
  TKSheet sheet{&workbook};
  TKCell cell;
  TKColOptions column{nullptr};
  TKRowOptions row{nullptr};
  TKSheetOptions sheetOptions;
  TKelvaneDocumentProperties properties;
  TKBorderStyle edge;
  TKBorder border;
  TKAlignment alignment;
  TKStyle style;
  TKStyles styles;
  TFont font;
};

// Each pair is called through TPersistent pointers, as by a caller that knows neither class. The
// message names the source first, then the target, and a null source reads as Nil.
TEST(Assign, ForeignOrMissingSourcesAreRefusedWithBothClassNames) {
  Objects o;
  const struct {
    TPersistent* target;
    const TPersistent* source;
    const char* message;
  } cases[] = {
      {&o.cell, &o.sheet, "Cannot assign a TKSheet to a TKCell."},
      {&o.cell, nullptr, "Cannot assign a Nil to a TKCell."},
      {&o.sheet, &o.cell, "Cannot assign a TKCell to a TKSheet."},
      {&o.sheet, nullptr, "Cannot assign a Nil to a TKSheet."},
      {&o.column, &o.sheetOptions, "Cannot assign a TKSheetOptions to a TKColOptions."},
      {&o.row, nullptr, "Cannot assign a Nil to a TKRowOptions."},
      {&o.sheetOptions, &o.properties,
       "Cannot assign a TKelvaneDocumentProperties to a TKSheetOptions."},
      {&o.properties, &o.sheetOptions,
       "Cannot assign a TKSheetOptions to a TKelvaneDocumentProperties."},
      {&o.edge, &o.border, "Cannot assign a TKBorder to a TKBorderStyle."},
      {&o.border, &o.edge, "Cannot assign a TKBorderStyle to a TKBorder."},
      {&o.alignment, &o.style, "Cannot assign a TKStyle to a TKAlignment."},
      {&o.style, &o.styles, "Cannot assign a TKStyles to a TKStyle."},
      {&o.style, &o.font, "Cannot assign a TFont to a TKStyle."},
      {&o.styles, &o.style, "Cannot assign a TKStyle to a TKStyles."},
      {&o.font, &o.style, "Cannot assign a TKStyle to a TFont."},
      // Neither a workbook nor a sheet list can be copied, not even from its own kind.
      {&o.workbook, &o.workbook, "Cannot assign a TKelvane to a TKelvane."},
      {&o.sheets, &o.workbook.Sheets(), "Cannot assign a TKSheets to a TKSheets."},
  };
  for (const auto& c : cases) {
    try {
      c.target->Assign(c.source);
      // Reached when Assign returns normally. It records the failure without leaving the test, so
      // the remaining pairs still run.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// A 3 x 4 sheet with something in every part that Assign copies.
void FillSource(TKSheet& s) {
  // The size comes first: Cell gives null for a position outside the grid, and the loops below
  // write through it.
  s.SetColumnCount(3);
  s.SetRowCount(4);
  s.SetName("Source");
  s.SetTabColor(0x00FF00);
  s.SetProtected(true);
  s.SetRightToLeft(true);
  s.SetSelected(true);
  s.SetDefaultColumnWidth(33.3);
  s.SetDefaultRowHeight(15);
  s.SheetOptions().SetHeaderData("head");
  s.SheetOptions().SetPaperSize(5);
  // The text is c * 10 + r, so column 2, row 3 holds "23". With at most four rows no two cells
  // share a text, and swapped axes would read "32".
  for (int32_t c = 0; c < 3; ++c) {
    s.Columns(c)->SetWidth(40 + c);
    s.Columns(c)->SetStyleID(c);
    for (int32_t r = 0; r < 4; ++r)
      s.Cell(c, r)->SetData(std::to_string(c * 10 + r));
  }
  for (int32_t r = 0; r < 4; ++r) {
    s.Rows(r)->SetHeight(20 + r);
    s.Rows(r)->SetHidden(r == 2);
  }
  s.Cell(2, 3)->SetHRef("https://example.org/");
  s.Cell(2, 3)->SetHRefScreenTip("tip");
  s.Cell(0, 0)->SetFormula("=SUM(B1:B4)");
  // The two areas do not overlap: columns 0 to 1 of row 1, and rows 0 to 2 of column 2. A result
  // of 0 means the area was added. ASSERT_EQ returns from the function on failure, so this helper
  // has to return void.
  ASSERT_EQ(s.MergeCells().AddRectXY(0, 1, 1, 1), 0);
  ASSERT_EQ(s.MergeCells().AddRectXY(2, 0, 2, 2), 0);
}

TEST(Assign, SheetTakesTheSourceShapeContentsAndFlagsButKeepsItsWorkbook) {
  TKelvane first;
  TKelvane second;
  TKSheet source(&first);
  FillSource(source);
  TKSheet target(&second);
  // Larger than the source on both axes, with a comment and a merged area beyond 3 x 4, so the
  // copy has to shrink the grid and drop both.
  target.SetColumnCount(10);
  target.SetRowCount(10);
  target.Cell(9, 9)->SetComment("dropped");
  ASSERT_EQ(target.MergeCells().AddRectXY(5, 5, 9, 9), 0);

  target.Assign(&source);
  source.Cell(2, 3)->SetHRef("changed");  // the copy does not share texts

  EXPECT_EQ(target.Workbook(), &second);
  // The counts are asserted, not just expected, because the loops below dereference cells that
  // would be null in a smaller grid.
  ASSERT_EQ(target.ColumnCount(), 3);
  ASSERT_EQ(target.RowCount(), 4);
  EXPECT_EQ(target.Cell(9, 9), nullptr);
  EXPECT_EQ(target.Name(), "Source");
  EXPECT_EQ(target.TabColor(), 0x00FF00);
  EXPECT_TRUE(target.Protected() && target.RightToLeft() && target.Selected());
  // Exact comparison of doubles works here because the value is copied, not recalculated.
  EXPECT_EQ(target.DefaultColumnWidth(), 33.3);
  EXPECT_EQ(target.DefaultRowHeight(), 15);
  EXPECT_EQ(target.SheetOptions().HeaderData(), "head");
  EXPECT_EQ(target.SheetOptions().PaperSize(), 5);
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(target.ColumnWidths(c), 40 + c);
    EXPECT_EQ(target.Columns(c)->StyleID(), c);
    // A copied column has to name the target as its parent; taking over the source's pointer would
    // tie it to the wrong sheet.
    EXPECT_EQ(target.Columns(c)->ParentSheet(), &target);
    for (int32_t r = 0; r < 4; ++r) {
      EXPECT_EQ(target.Cell(c, r)->Data(), std::to_string(c * 10 + r));
    }
  }
  for (int32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(target.RowHeights(r), 20 + r);
    EXPECT_EQ(target.Rows(r)->Hidden(), r == 2);
  }
  EXPECT_EQ(target.Cell(2, 3)->HRef(), "https://example.org/");
  EXPECT_EQ(target.Cell(2, 3)->HRefScreenTip(), "tip");
  EXPECT_EQ(target.Cell(0, 0)->Formula(), "=SUM(B1:B4)");
  // Two, not three: the target's own area is replaced, not added to, and the source's areas keep
  // their order.
  ASSERT_EQ(target.MergeCells().Count(), 2);
  EXPECT_EQ(target.MergeCells().Items(0), (TRect{0, 1, 1, 1}));
  EXPECT_EQ(target.MergeCells().Items(1), (TRect{2, 0, 2, 2}));
  EXPECT_EQ(target.MergeCells().ParentSheet(), &target);
}

// The target starts with 1 column and 30 rows against 3 and 4, so one call must add columns while
// it removes rows. "13" is column 1, row 3, in a column the target did not have before.
TEST(Assign, SheetOfAnotherShapeGrowsAndShrinksPerAxis) {
  TKSheet source(nullptr);
  FillSource(source);
  TKSheet target(nullptr);
  target.SetColumnCount(1);
  target.SetRowCount(30);
  target.Assign(&source);
  EXPECT_EQ(target.ColumnCount(), 3);
  EXPECT_EQ(target.RowCount(), 4);
  EXPECT_EQ(target.Cell(1, 3)->Data(), "13");
}

// The source has to be refused before anything is resized or cleared; otherwise the counts, the
// text "12" of column 1, row 2, or the merged areas would be lost although the call threw.
TEST(Assign, RefusedSourceLeavesTheTargetUnchanged) {
  TKSheet sheet(nullptr);
  FillSource(sheet);
  TKCell cell;
  EXPECT_THROW(sheet.Assign(&cell), EConvertError);
  EXPECT_EQ(sheet.ColumnCount(), 3);
  EXPECT_EQ(sheet.RowCount(), 4);
  EXPECT_EQ(sheet.Cell(1, 2)->Data(), "12");
  EXPECT_EQ(sheet.MergeCells().Count(), 2);

  TKStyles styles;
  styles.SetCount(2);
  styles.Items(1).SetNumberFormat("0");
  EXPECT_THROW(styles.Assign(&cell), EConvertError);
  EXPECT_EQ(styles.Count(), 2);
  EXPECT_EQ(styles.Items(1).NumberFormat(), "0");
}

// Source and target are one object here, so an Assign that cleared or resized its target before
// reading would destroy the very data it is to copy.
TEST(Assign, FromItselfChangesNothing) {
  TKSheet sheet(nullptr);
  FillSource(sheet);
  sheet.Assign(&sheet);
  EXPECT_EQ(sheet.ColumnCount(), 3);
  EXPECT_EQ(sheet.RowCount(), 4);
  EXPECT_EQ(sheet.MergeCells().Count(), 2);
  EXPECT_EQ(sheet.Cell(2, 3)->HRef(), "https://example.org/");

  TKCell& cell = *sheet.Cell(2, 3);
  cell.Assign(&cell);
  EXPECT_EQ(cell.HRefScreenTip(), "tip");

  TKStyles styles;
  styles.SetCount(3);
  styles.Items(2).SetNumberFormat("0.0");
  styles.Assign(&styles);
  EXPECT_EQ(styles.Count(), 3);
  EXPECT_EQ(styles.Items(2).NumberFormat(), "0.0");

  TKStyle& style = styles.Items(2);
  // Assigns a single element to itself while it sits in the list, apart from the whole-list case
  // above.
  style.Assign(&style);
  EXPECT_EQ(style.NumberFormat(), "0.0");

  TKSheetOptions& options = sheet.SheetOptions();
  options.Assign(&options);
  EXPECT_EQ(options.HeaderData(), "head");

  TKelvaneDocumentProperties properties;
  properties.SetAuthor("Ann");
  properties.Assign(&properties);
  EXPECT_EQ(properties.Author(), "Ann");
}

}  // namespace
}  // namespace kelvane
