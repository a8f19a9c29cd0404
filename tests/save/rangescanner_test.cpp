// The range scanner against a direct test of every range, on overlapping ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kelvane/save/rangescanner.h"

namespace kelvane {
namespace {

// The plain answer the scanner is measured against: it tests each range for the cell, with all
// four edges included, and returns the ids sorted and without repeats.
std::vector<int32_t> Covering(const std::vector<TKRangeScanner::Item>& items, int32_t c,
                              int32_t r) {
  std::vector<int32_t> ids;
  for (const auto& item : items)
    if (item.Range.Left <= c && c <= item.Range.Right && item.Range.Top <= r &&
        r <= item.Range.Bottom)
      ids.push_back(item.Id);
  std::sort(ids.begin(), ids.end());
  // unique drops only neighbouring repeats, so the sort has to come first.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

TEST(RangeScanner, AnswersEveryCellAsADirectTestDoes) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<TKRangeScanner::Item> items;
    // May be 0, so a scanner without ranges is tried too.
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      const auto left = static_cast<int32_t>(random() % 20);
      const auto top = static_cast<int32_t>(random() % 20);
      // Now and then an inverted range, which covers nothing, and a repeated id.
      const auto right = left + static_cast<int32_t>(random() % 8) - 1;
      // Not below top, so a range can be inverted in its columns only. The largest right is 25 and
      // the largest bottom 26, which the 30 x 30 walk passes.
      const auto bottom = top + static_cast<int32_t>(random() % 8);
      items.push_back({{left, top, right, bottom}, static_cast<int32_t>(random() % 6)});
    }
    std::vector<TKRangeScanner::Item> valid;
    for (const auto& item : items)
      if (item.Range.Left <= item.Range.Right) valid.push_back(item);
    TKRangeScanner scanner(items);
    for (int32_t r = 0; r < 30; ++r) {
      scanner.StartRow(r);
      // Steps of one or two columns, so the scanner is also asked with gaps in a row, from left to
      // right.
      for (int32_t c = 0; c < 30; c += 1 + static_cast<int32_t>(random() % 2)) {
        const std::vector<int32_t> expected = Covering(valid, c, r);
        ASSERT_EQ(scanner.At(c), expected) << "round " << round << " cell " << c << "," << r;
        // First is the smallest covering id, or -1 where no range covers the cell.
        ASSERT_EQ(scanner.First(c), expected.empty() ? -1 : expected.front());
      }
    }
  }
}

TEST(RangeScanner, SkippedRowsDropTheRangesThatEndedOnThem) {
  TKRangeScanner scanner({{{0, 0, 5, 2}, 0}, {{2, 1, 3, 1}, 1}, {{1, 8, 1, 9}, 2}});
  scanner.StartRow(0);
  EXPECT_EQ(scanner.At(2), std::vector<int32_t>{0});
  scanner.StartRow(5);  // rows 1 to 4 never visited
  EXPECT_TRUE(scanner.At(2).empty());
  // Row 8, where the third range begins, was skipped as well; the range must still be found on its
  // last row.
  scanner.StartRow(9);
  EXPECT_EQ(scanner.First(1), 2);
}

}  // namespace
}  // namespace kelvane
