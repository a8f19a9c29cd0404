#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/save/mergescanner.h"

namespace kelvane {
namespace {

// Visits every cell of a columns x rows grid row by row and compares the scanner with the
// list's own lookups.
void ExpectSameAnswers(const TKMergeCells& areas, int32_t columns, int32_t rows,
                       int32_t rowStep = 1) {
  TKMergeScanner scanner(areas);
  for (int32_t r = 0; r < rows; r += rowStep) {
    scanner.StartRow(r);
    for (int32_t c = 0; c < columns; ++c) {
      // The writer asks both questions for the same cell, corner first.
      ASSERT_EQ(scanner.InLeftTopCorner(c), areas.InLeftTopCorner(c, r)) << c << "," << r;
      ASSERT_EQ(scanner.InMergeRange(c), areas.InMergeRange(c, r)) << c << "," << r;
    }
  }
}

TEST(MergeScannerTest, NoAreas) {
  TKMergeCells areas(nullptr);
  ExpectSameAnswers(areas, 5, 5);
}

TEST(MergeScannerTest, FixtureOfAdjacentAndStackedAreas) {
  TKMergeCells areas(nullptr);
  // Stored out of row order; side by side; one reaching the last column; one below another.
  ASSERT_EQ(areas.AddRectXY(0, 2, 10, 2), 0);
  ASSERT_EQ(areas.AddRectXY(1, 0, 3, 1), 0);
  ASSERT_EQ(areas.AddRectXY(4, 0, 5, 0), 0);
  ASSERT_EQ(areas.AddRectXY(9, 0, 11, 1), 0);
  ASSERT_EQ(areas.AddRectXY(1, 3, 1, 6), 0);
  ASSERT_EQ(areas.AddRectXY(0, 7, 1, 7), 0);
  ExpectSameAnswers(areas, 12, 9);

  TKMergeScanner scanner(areas);
  scanner.StartRow(1);
  EXPECT_EQ(scanner.InLeftTopCorner(1), -1);
  EXPECT_EQ(scanner.InMergeRange(1), 1);
  EXPECT_EQ(scanner.InMergeRange(10), 3);
  scanner.StartRow(2);
  EXPECT_EQ(scanner.InLeftTopCorner(0), 0);
}

TEST(MergeScannerTest, RowsMaySkip) {
  TKMergeCells areas(nullptr);
  ASSERT_EQ(areas.AddRectXY(2, 2, 3, 6), 0);
  ASSERT_EQ(areas.AddRectXY(0, 1, 1, 1), 0);
  ExpectSameAnswers(areas, 5, 10, 3);  // rows 0, 3, 6, 9
}

// Each round adds the same random areas twice: in random order, and sorted by top as a
// report adds them (the scanner then reads the list in stored order instead of a copy).
TEST(MergeScannerTest, RandomSheetsAgreeWithLinearLookups) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 40; ++round) {
    const int32_t columns = 1 + static_cast<int32_t>(random() % 30);
    const int32_t rows = 1 + static_cast<int32_t>(random() % 30);
    std::vector<TRect> candidates;
    for (int i = 0; i < 60; ++i) {
      const int32_t left = static_cast<int32_t>(random() % columns);
      const int32_t top = static_cast<int32_t>(random() % rows);
      candidates.push_back({left, top, left + static_cast<int32_t>(random() % 4),
                            top + static_cast<int32_t>(random() % 4)});
    }
    TKMergeCells areas(nullptr);
    for (const TRect& rect : candidates)
      areas.AddRect(rect);  // collisions are refused
    ExpectSameAnswers(areas, columns + 4, rows + 4);

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
    TKMergeCells topDown(nullptr);
    for (const TRect& rect : candidates)
      topDown.AddRect(rect);
    ExpectSameAnswers(topDown, columns + 4, rows + 4);
  }
}

}  // namespace
}  // namespace kelvane
