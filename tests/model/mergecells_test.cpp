#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "kelvane/model/kelvane.h"

namespace kelvane {
namespace {

struct AddCase {
  const char* what;
  std::vector<TRect> stored;
  TRect added;
  int code;
};

TEST(MergeCells, AddRectCodesInTheirOrderOfChecks) {
  const std::vector<AddCase> cases = {
      {"row bar", {}, {0, 2, 10, 2}, 0},
      {"reversed bar", {}, {10, 2, 0, 2}, 0},
      {"reversed both ways", {}, {3, 5, 1, 2}, 0},
      {"single cell", {}, {3, 3, 3, 3}, 3},
      {"negative left", {}, {-1, 0, 2, 2}, 1},
      {"negative after swap", {}, {2, 0, -1, 2}, 1},
      {"negative top", {}, {0, -5, 0, 5}, 1},
      {"negative single cell", {}, {-1, -1, -1, -1}, 1},
      {"negative and colliding", {{0, 0, 1, 1}}, {-1, 0, 1, 1}, 1},
      {"single cell inside an area", {{0, 0, 5, 5}}, {2, 2, 2, 2}, 3},
      {"holds the stored corner", {{2, 1, 12, 1}}, {0, 0, 5, 5}, 2},
      {"inside the stored area", {{2, 1, 12, 1}}, {5, 1, 8, 1}, 2},
      {"same area", {{2, 1, 12, 1}}, {2, 1, 12, 1}, 2},
      {"shares one corner cell", {{0, 0, 1, 1}}, {1, 1, 2, 2}, 2},
      {"side by side", {{0, 0, 1, 1}}, {2, 0, 3, 1}, 0},
      {"one above the other", {{0, 0, 1, 1}}, {0, 2, 1, 3}, 0},
      // No corner of either bar lies in the other, yet they share the cell (2, 1).
      {"crossing bars", {{0, 1, 4, 1}}, {2, 0, 2, 4}, 2},
      {"crossing bars, other order", {{2, 0, 2, 4}}, {0, 1, 4, 1}, 2},
      {"wide bar through a tall box", {{3, 0, 4, 9}}, {0, 5, 9, 6}, 2},
      {"collides with the second", {{0, 0, 1, 0}, {5, 5, 6, 6}}, {6, 0, 6, 5}, 2},
      {"beside both", {{0, 0, 1, 0}, {5, 5, 6, 6}}, {7, 0, 7, 5}, 0},
  };
  for (const AddCase& c : cases) {
    TKMergeCells list(nullptr);
    for (const TRect& area : c.stored)
      ASSERT_EQ(list.AddRect(area), 0) << c.what;
    EXPECT_EQ(list.AddRect(c.added), c.code) << c.what;
    EXPECT_EQ(list.Count(), static_cast<int32_t>(c.stored.size()) + (c.code == 0 ? 1 : 0))
        << c.what;
  }
}

TEST(MergeCells, StoresTheNormalisedArea) {
  TKMergeCells list(nullptr);
  EXPECT_EQ(list.AddRectXY(10, 2, 0, 2), 0);
  EXPECT_EQ(list.AddRectXY(3, 8, 1, 4), 0);
  EXPECT_EQ(list.Items(0), (TRect{0, 2, 10, 2}));
  EXPECT_EQ(list.Items(1), (TRect{1, 4, 3, 8}));
}

TEST(MergeCells, GrowsTheParentSheetOnlyForAddedAreas) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(20);
  sheet.SetRowCount(10);
  TKMergeCells& list = sheet.MergeCells();
  EXPECT_EQ(list.ParentSheet(), &sheet);

  EXPECT_EQ(list.AddRectXY(0, 6, 3, 14), 0);
  EXPECT_EQ(sheet.ColumnCount(), 20);
  EXPECT_EQ(sheet.RowCount(), 15);
  ASSERT_NE(sheet.Cell(0, 14), nullptr);
  EXPECT_EQ(sheet.Rows(14)->Size(), 12.75);

  EXPECT_EQ(list.AddRectXY(2, 1, 25, 1), 0);
  EXPECT_EQ(sheet.ColumnCount(), 26);
  EXPECT_EQ(sheet.RowCount(), 15);

  EXPECT_EQ(list.AddRectXY(4, 1, 40, 40), 2);  // refused: grid untouched
  EXPECT_EQ(sheet.ColumnCount(), 26);
  EXPECT_EQ(sheet.RowCount(), 15);

  EXPECT_EQ(list.AddRectXY(0, 0, 1, 0), 0);  // inside the grid: never shrinks it
  EXPECT_EQ(sheet.ColumnCount(), 26);
  EXPECT_EQ(sheet.RowCount(), 15);
}

TEST(MergeCells, WithoutParentAnyExtentIsStored) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  TKMergeCells list(nullptr);
  EXPECT_EQ(list.AddRectXY(0, 0, kMax, kMax), 0);
  EXPECT_EQ(list.Items(0), (TRect{0, 0, kMax, kMax}));
  EXPECT_EQ(list.InMergeRange(kMax, kMax), 0);
}

TEST(MergeCells, LookupsFindTheFirstMatchingArea) {
  TKMergeCells list(nullptr);
  ASSERT_EQ(list.AddRectXY(0, 2, 10, 2), 0);
  ASSERT_EQ(list.AddRectXY(4, 4, 5, 6), 0);
  const struct {
    int32_t column, row, corner, range;
  } cases[] = {
      {0, 2, 0, 0}, {1, 2, -1, 0}, {10, 2, -1, 0}, {11, 2, -1, -1}, {0, 3, -1, -1},
      {4, 4, 1, 1}, {5, 6, -1, 1}, {4, 7, -1, -1}, {-1, 2, -1, -1}, {0, 0, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list.InLeftTopCorner(c.column, c.row), c.corner) << c.column << "," << c.row;
    EXPECT_EQ(list.InMergeRange(c.column, c.row), c.range) << c.column << "," << c.row;
  }
}

TEST(MergeCells, ItemsOutsideTheListAreZeroAndClearEmptiesIt) {
  TKMergeCells list(nullptr);
  ASSERT_EQ(list.AddRectXY(1, 1, 2, 2), 0);
  EXPECT_EQ(list.Items(0), (TRect{1, 1, 2, 2}));
  EXPECT_EQ(list.Items(1), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(list.Items(-1), (TRect{0, 0, 0, 0}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Items(0), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(list.InMergeRange(1, 1), -1);
  EXPECT_EQ(list.AddRectXY(1, 1, 2, 2), 0);  // no longer collides
}

}  // namespace
}  // namespace kelvane
