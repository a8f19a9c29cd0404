/*
 * Checks the size and flags of columns and rows, both on a sheet and standing alone. The size is
 * kept in points; millimetres and pixels are views converted on each access, so writing through
 * one changes what the others read. The pixel view takes its pixel size from the workbook, reached
 * through the parent sheet, and uses a default where that chain is broken.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kelvane/model/kelvane.h"

namespace kelvane {
namespace {

// GoogleTest builds a new fixture for each test, so sizes and pixel sizes set in one do not reach
// the next.
class RowColTest : public ::testing::Test {
 protected:
  RowColTest() {
    workbook.Sheets().SetCount(1);
    sheet = workbook.Sheets().Sheet(0);
    sheet->SetColumnCount(2);
    sheet->SetRowCount(2);
  }
  TKColOptions& Column() { return *sheet->Columns(0); }
  TKRowOptions& Row() { return *sheet->Rows(0); }

  TKelvane workbook;
  TKSheet* sheet = nullptr;
};

TEST_F(RowColTest, OptionsCreatedByTheSheetStartWithDefaults) {
  // The list needs one element type, so both pointers are cast to the common base.
  for (TKRowColOptions* options :
       {static_cast<TKRowColOptions*>(&Column()), static_cast<TKRowColOptions*>(&Row())}) {
    EXPECT_EQ(options->ParentSheet(), sheet);
    EXPECT_FALSE(options->Hidden());
    EXPECT_TRUE(options->AutoFit());
    EXPECT_EQ(options->StyleID(), -1);
    EXPECT_FALSE(options->PageBreak());
  }
  EXPECT_EQ(Column().Width(), 48);
  EXPECT_EQ(Row().Height(), 12.75);
  EXPECT_EQ(TKColOptions(nullptr).Size(), 48);
  EXPECT_EQ(TKRowOptions(nullptr).Size(), 12.75);
}

// A refused value leaves the old one, here the default 48 of a fresh object. Zero is accepted, and
// 160.005 is stored without rounding.
TEST_F(RowColTest, SizeIgnoresNegativeAndNotANumber) {
  const struct {
    double value, stored;
  } cases[] = {{-1, 48}, {std::nan(""), 48}, {0, 0}, {160.005, 160.005}};
  for (const auto& c : cases) {
    TKColOptions options(sheet);
    options.SetSize(c.value);
    EXPECT_EQ(options.Size(), c.stored) << c.value;
  }
}

// 40 mm / 0.3528 = 113.378, stored as 113.38 pt; read back, 113.38 * 0.3528 = 40.0005 gives 40
// again.
TEST_F(RowColTest, MillimetreViewConvertsAndRounds) {
  const struct {
    bool column;
    double mm, points, readBack;
  } cases[] = {
      {true, 40, 113.38, 40},
      {true, 30, 85.03, 30},
      {false, 14, 39.68, 14},
      {true, -10, -28.34, -10},  // no range check on this view
  };
  for (const auto& c : cases) {
    TKRowColOptions& options =
        c.column ? static_cast<TKRowColOptions&>(Column()) : static_cast<TKRowColOptions&>(Row());
    options.SetSizeMM(c.mm);
    EXPECT_DOUBLE_EQ(options.Size(), c.points) << c.mm << " mm";
    EXPECT_DOUBLE_EQ(options.SizeMM(), c.readBack) << c.mm << " mm";
  }
  // Relies on the last row of the table, which left the column at -28.34; NaN must not change
  // that.
  Column().SetWidthMM(std::nan(""));
  EXPECT_DOUBLE_EQ(Column().Width(), -28.34);
}

TEST_F(RowColTest, PixelViewWithDefaultPixelSize) {
  EXPECT_EQ(Column().WidthPix(), 64);
  EXPECT_EQ(Row().HeightPix(), 17);
  // Writing back the pixel count just read still moves the width: 64 * 0.265 / 0.3528 = 48.07, not
  // 48.
  Column().SetWidthPix(64);
  EXPECT_DOUBLE_EQ(Column().Width(), 48.07);
  Row().SetHeightPix(17);
  EXPECT_DOUBLE_EQ(Row().Height(), 12.77);
  // Negative pixels are ignored, unlike negative millimetres.
  Row().SetHeightPix(-5);
  Column().SetWidthPix(-1);
  EXPECT_DOUBLE_EQ(Row().Height(), 12.77);
  EXPECT_DOUBLE_EQ(Column().Width(), 48.07);
  Row().SetHeightPix(0);
  EXPECT_EQ(Row().Height(), 0);
}

TEST_F(RowColTest, RowsUseHorizontalAndColumnsVerticalPixelSize) {
  workbook.SetHorPixelSize(0.3528);
  EXPECT_EQ(Row().HeightPix(), 13);    // 12.75 pt
  EXPECT_EQ(Column().WidthPix(), 64);  // still 0.265
  workbook.SetVertPixelSize(0.3528);
  EXPECT_EQ(Column().WidthPix(), 48);
  workbook.SetVertPixelSize(0.1);
  // With the vertical size the row would be 12.75 * 0.3528 / 0.1, about 45 pixels.
  EXPECT_EQ(Row().HeightPix(), 13);
  Column().SetWidthPix(100);  // 100 * 0.1 / 0.3528 = 28.344
  EXPECT_DOUBLE_EQ(Column().Width(), 28.34);
}

TEST_F(RowColTest, WithoutSheetOrWorkbookTheDefaultPixelSizeApplies) {
  // Values far from the default, so that using them by mistake would show: a width of 48 pt would
  // give 17 pixels, not 64.
  workbook.SetHorPixelSize(1);
  workbook.SetVertPixelSize(1);
  TKSheet loose(nullptr);
  loose.SetColumnCount(1);
  loose.SetRowCount(1);
  EXPECT_EQ(loose.Columns(0)->WidthPix(), 64);
  EXPECT_EQ(loose.Rows(0)->HeightPix(), 17);
  TKRowOptions alone(nullptr);
  EXPECT_EQ(alone.HeightPix(), 17);
}

// Every value but the parent is copied, and each one set here differs from its default.
TEST_F(RowColTest, AssignCrossesRowsAndColumnsAndKeepsTheParent) {
  TKColOptions column(nullptr);
  column.SetHidden(true);
  column.SetStyleID(4);
  column.SetSize(30.5);
  column.SetAutoFit(false);
  column.SetPageBreak(true);
  sheet->Rows(1)->Assign(&column);
  const TKRowOptions& row = *sheet->Rows(1);
  EXPECT_TRUE(row.Hidden());
  EXPECT_EQ(row.StyleID(), 4);
  EXPECT_EQ(row.Size(), 30.5);
  EXPECT_FALSE(row.AutoFit());
  EXPECT_TRUE(row.PageBreak());
  EXPECT_EQ(row.ParentSheet(), sheet);

  Column().Assign(&row);
  EXPECT_EQ(Column().Size(), 30.5);
  EXPECT_EQ(Column().ParentSheet(), sheet);
}

}  // namespace
}  // namespace kelvane
