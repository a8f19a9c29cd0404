/*
 * Checks the list of merged areas: which areas it accepts, how it stores them, how it grows the
 * sheet it belongs to, and how cells are looked up in it. Small tables pin down the edge cases by
 * hand. A random run then feeds the same areas to the list and to a simple linear model and
 * compares their answers. Throughout, stored areas have ordered corners and do not overlap, and
 * edges count as part of an area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"

namespace kelvane {
namespace {

// The stored areas go in first, in order, and each must be accepted; the code is what AddRect then
// answers for the last area.
struct AddCase {
  const char* what;
  std::vector<TRect> stored;
  TRect added;
  int code;
};

// The codes are 0 for added, 1 for a negative coordinate, 2 for a collision and 3 for a single
// cell. Corners are ordered first, then come the tests for negative, single cell and collision. So
// a negative single cell gives 1, and a single cell inside a stored area gives 3, not 2.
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
    // A refused area must leave the list as it was, so the count rises only for code 0.
    EXPECT_EQ(list.Count(), static_cast<int32_t>(c.stored.size()) + (c.code == 0 ? 1 : 0))
        << c.what;
  }
}

// Each axis is put in order on its own: the first area has only its columns swapped, the second
// both columns and rows.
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

  // Rows count from 0, so a bottom row of 14 needs 15 rows. The columns up to 3 already fit in the
  // 20 there are.
  EXPECT_EQ(list.AddRectXY(0, 6, 3, 14), 0);
  EXPECT_EQ(sheet.ColumnCount(), 20);
  EXPECT_EQ(sheet.RowCount(), 15);
  // The rows gained by growing are complete: they have cells and the default height.
  ASSERT_NE(sheet.Cell(0, 14), nullptr);
  EXPECT_EQ(sheet.Rows(14)->Size(), 12.75);

  EXPECT_EQ(list.AddRectXY(2, 1, 25, 1), 0);
  EXPECT_EQ(sheet.ColumnCount(), 26);
  EXPECT_EQ(sheet.RowCount(), 15);

  // Meets the area from (2, 1) to (25, 1) in row 1. If the sheet grew before the collision check,
  // it would end up with 41 columns and 41 rows.
  EXPECT_EQ(list.AddRectXY(4, 1, 40, 40), 2);  // refused: grid untouched
  EXPECT_EQ(sheet.ColumnCount(), 26);
  EXPECT_EQ(sheet.RowCount(), 15);

  EXPECT_EQ(list.AddRectXY(0, 0, 1, 0), 0);  // inside the grid: never shrinks it
  EXPECT_EQ(sheet.ColumnCount(), 26);
  EXPECT_EQ(sheet.RowCount(), 15);
}

// With a parent, this area would call for kMax + 1 columns, which int32_t cannot hold. Without one
// there is no grid to grow, and both storing and looking up must cope with the largest
// coordinates.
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
  // Both lookups answer the index of an area, or -1. Cell (1, 2) lies inside area 0 but is not its
  // left top corner, so it gives -1 and 0; (11, 2) is one column past the right edge and gives -1
  // twice.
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
  // The zero area cannot be mistaken for a stored one, because a single cell is refused with code
  // 3.
  EXPECT_EQ(list.Items(1), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(list.Items(-1), (TRect{0, 0, 0, 0}));
  // Clearing has to reach the lookups and the collision check as well as the items, hence the
  // search and the second add below.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Items(0), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(list.InMergeRange(1, 1), -1);
  EXPECT_EQ(list.AddRectXY(1, 1, 2, 2), 0);  // no longer collides
}

// The plain definitions, one pass over every stored area, as a reference for the index.
struct ReferenceList {
  // Kept in the order of adding, since Corner and Range answer positions in this vector. Add lets
  // no two of them overlap, so a cell has at most one match.
  std::vector<TRect> areas;

  // Answers the same codes in the same order of checks as AddRect. Changing the order here or
  // there makes the random test fail.
  int Add(TRect area) {
    if (area.Left > area.Right) std::swap(area.Left, area.Right);
    if (area.Top > area.Bottom) std::swap(area.Top, area.Bottom);
    if (area.Left < 0 || area.Top < 0) return 1;
    if (area.Left == area.Right && area.Top == area.Bottom) return 3;
    // Two areas overlap when their column ranges and their row ranges both do, edges included.
    // (0,0,1,1) and (1,1,2,2) share cell (1, 1); (0,0,1,1) and (2,0,3,1) do not meet, since 2 <= 1
    // is false.
    for (const TRect& a : areas)
      if (a.Left <= area.Right && area.Left <= a.Right && a.Top <= area.Bottom &&
          area.Top <= a.Bottom)
        return 2;
    areas.push_back(area);
    return 0;
  }
  int32_t Corner(int32_t column, int32_t row) const {
    for (std::size_t i = 0; i < areas.size(); ++i)
      if (areas[i].Left == column && areas[i].Top == row) return static_cast<int32_t>(i);
    return -1;
  }
  int32_t Range(int32_t column, int32_t row) const {
    for (std::size_t i = 0; i < areas.size(); ++i)
      if (areas[i].Left <= column && column <= areas[i].Right && areas[i].Top <= row &&
          row <= areas[i].Bottom)
        return static_cast<int32_t>(i);
    return -1;
  }
};

TEST(MergeCells, AgreesWithAPassOverEveryAreaOnRandomAreas) {
  // Mixes of shapes, so that areas of very different heights meet: single rows, small
  // blocks, tall columns, and a few spanning most of the grid, with reversed corners and
  // negative coordinates among them; and thousands of small areas added in random order,
  // more than the index keeps in one piece; and areas added about from the top down, as a
  // report adds them, where taller areas above still reach the rows being added.
  struct Shape {
    // Upper limits in cells. The random part added to left or top runs from 0 to the limit minus
    // 1, so a width limit of 1 gives a single column.
    int32_t maxWidth, maxHeight;
  };
  struct Scenario {
    const char* name;
    int32_t width, height;
    int rounds, additions;
    std::vector<Shape> shapes;
    bool topDown = false;
  } scenarios[] = {
      {"mixed shapes on a small grid",
       64,
       64,
       40,
       300,
       {{6, 1}, {4, 4}, {2, 40}, {40, 2}, {60, 60}, {64, 64}}},
      {"many small areas in random order", 160, 120, 2, 6000, {{3, 1}, {2, 2}, {1, 3}}},
      {"areas added from the top down",
       24,
       400,
       4,
       3000,
       {{3, 1}, {2, 1}, {2, 3}, {1, 12}, {6, 40}},
       true},
  };
  // A fixed seed repeats the same areas on each run, so a failure can be reproduced. Adding,
  // dropping or moving a draw changes the areas that follow.
  std::mt19937 random(20261221);
  for (const Scenario& scenario : scenarios)
    for (int round = 0; round < scenario.rounds; ++round) {
      SCOPED_TRACE(std::string(scenario.name) + ", round " + std::to_string(round));
      TKMergeCells list(nullptr);
      ReferenceList reference;
      for (int added = 0; added < scenario.additions; ++added) {
        const Shape& shape = scenario.shapes[random() % scenario.shapes.size()];
        // Runs from -2 to width - 1, so some areas start outside the grid and must be refused.
        const int32_t left = static_cast<int32_t>(random() % (scenario.width + 2)) - 2;
        // From the top down, the top row climbs with the number of additions: at 1500 of 3000 on
        // 400 rows it is 200, plus 0 to 2 so that the order is only roughly sorted.
        const int32_t top =
            scenario.topDown
                ? added * scenario.height / scenario.additions + static_cast<int32_t>(random() % 3)
                : static_cast<int32_t>(random() % (scenario.height + 2)) - 2;
        const int32_t right = left + static_cast<int32_t>(random() % shape.maxWidth);
        const int32_t bottom = top + static_cast<int32_t>(random() % shape.maxHeight);
        // About one area in four is given with both corners exchanged.
        const TRect rect =
            random() % 4 == 0 ? TRect{right, bottom, left, top} : TRect{left, top, right, bottom};
        // Stops at the first difference: from there on the two lists hold different areas, and
        // later mismatches would say nothing.
        ASSERT_EQ(list.AddRect(rect), reference.Add(rect))
            << rect.Left << "," << rect.Top << "," << rect.Right << "," << rect.Bottom;
      }
      ASSERT_EQ(list.Count(), static_cast<int32_t>(reference.areas.size()));
      for (int32_t i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Items(i), reference.areas[static_cast<std::size_t>(i)]);
      // Areas may reach past the grid they start in. On the 64 wide grid the farthest right edge
      // is 63 + 63 = 126, so probing up to 128 covers the edges and some empty cells beyond.
      for (int32_t row = -1; row <= scenario.height + 64; ++row)
        for (int32_t column = -1; column <= scenario.width + 64; ++column) {
          ASSERT_EQ(list.InLeftTopCorner(column, row), reference.Corner(column, row))
              << column << "," << row;
          ASSERT_EQ(list.InMergeRange(column, row), reference.Range(column, row))
              << column << "," << row;
        }
    }
}

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

TEST(MergeCells, AreasFarApartInHeightStillCollide) {
  // An area starting far above a row still reaches it; one starting on the same row to the
  // left or right of a range does not.
  struct Case {
    const char* what;
    TRect stored, added;
    int code;
  } cases[] = {
      {"tall area from row 0 reaches a one-row area far below",
       {3, 0, 3, 1 << 30},
       {0, 1000000, 5, 1000000},
       2},
      {"tall area ends just above", {3, 0, 3, 999999}, {0, 1000000, 5, 1000000}, 0},
      {"same top, ends left of the range", {0, 5, 2, 9}, {3, 5, 4, 5}, 0},
      {"same top, starts right of the range", {5, 5, 7, 9}, {3, 5, 4, 5}, 0},
      {"largest rows and columns",
       {0, 0, kMaxInt, kMaxInt},
       {kMaxInt, kMaxInt, kMaxInt - 1, kMaxInt},
       2},
  };
  // In the last case the added columns come reversed. Put in order they are kMaxInt - 1 and
  // kMaxInt, two cells, so the area gets as far as the collision check instead of ending with code
  // 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKMergeCells list(nullptr);
    ASSERT_EQ(list.AddRect(c.stored), 0);
    EXPECT_EQ(list.AddRect(c.added), c.code);
  }
}

}  // namespace
}  // namespace kelvane
