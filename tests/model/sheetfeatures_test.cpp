// The features of a sheet as one value, and the merged-area list over it.
#include <gtest/gtest.h>

#include "kelvane/model/kelvane.h"

namespace kelvane {
namespace {

// Gives a sheet two merged areas that don't overlap, at index 0 and 1, and one each of filter,
// validation and conditional format. Ranges are left, top, right, bottom from 0, so the filter
// covers A7:D21.
void FillFeatures(TKSheet& sheet) {
  sheet.MergeCells().AddRectXY(0, 0, 1, 1);
  sheet.MergeCells().AddRectXY(3, 3, 4, 5);
  TKSheetFeatures& features = sheet.Features();
  features.AutoFilter.Range = {0, 6, 3, 20};
  TKFilterCriterion criterion;
  criterion.Column = 1;
  criterion.Values = {"a", "b"};
  features.AutoFilter.Criteria.push_back(criterion);
  TKDataValidation validation;
  validation.Ranges = {{2, 7, 2, 20}};
  validation.ListValues = {"yes", "no"};
  features.Validations.push_back(validation);
  TKConditionalFormat format;
  format.Ranges = {{1, 7, 1, 20}};
  TKConditionalRule rule;
  rule.Formula1 = "5";
  rule.Format.Bold = 1;
  format.Rules.push_back(rule);
  features.ConditionalFormats.push_back(format);
}

TEST(SheetFeatures, AssignCopiesEveryFeatureAndTheCopyIsIndependent) {
  TKSheet source(nullptr);
  FillFeatures(source);
  TKSheet copy(nullptr);
  copy.MergeCells().AddRectXY(8, 8, 9, 9);  // replaced
  copy.Assign(&source);
  ASSERT_EQ(copy.MergeCells().Count(), 2);
  EXPECT_EQ(copy.MergeCells().Items(1), (TRect{3, 3, 4, 5}));
  // The answer is the index of the area holding the cell, here its bottom right corner, or -1 when
  // none does. The area the copy had before must be gone from the lookup as well.
  EXPECT_EQ(copy.MergeCells().InMergeRange(4, 5), 1);
  EXPECT_EQ(copy.MergeCells().InMergeRange(8, 8), -1);
  EXPECT_EQ(copy.Features().AutoFilter, source.Features().AutoFilter);
  EXPECT_EQ(copy.Features().Validations, source.Features().Validations);
  EXPECT_EQ(copy.Features().ConditionalFormats, source.Features().ConditionalFormats);

  // Adding to the copy leaves the source alone, and the copy's index knows its own areas.
  EXPECT_EQ(copy.MergeCells().AddRectXY(6, 0, 7, 0), 0);
  // This area shares cell B2 with the first one, so it is refused with 2 and not stored.
  EXPECT_EQ(copy.MergeCells().AddRectXY(1, 1, 2, 2), 2);
  EXPECT_EQ(source.MergeCells().Count(), 2);
  // The source accepts the same area that went into the copy; with shared data it would meet an
  // overlap.
  EXPECT_EQ(source.MergeCells().AddRectXY(6, 0, 7, 0), 0);
}

TEST(SheetFeatures, AssigningTheFeaturesValueKeepsTheMergeListWorking) {
  TKSheet source(nullptr);
  FillFeatures(source);
  TKSheet target(nullptr);
  target.SetColumnCount(10);
  target.SetRowCount(30);
  // The value is replaced without going through the merge list, which must still answer from the
  // new areas and not from what it knew before.
  target.Features() = source.Features();
  EXPECT_EQ(target.MergeCells().Count(), 2);
  EXPECT_EQ(target.MergeCells().InLeftTopCorner(3, 3), 1);
  target.Features() = TKSheetFeatures();
  EXPECT_EQ(target.MergeCells().Count(), 0);
  // An area that was in the old list is accepted again, so no trace of it may remain once the
  // features are emptied.
  EXPECT_EQ(target.MergeCells().AddRectXY(0, 0, 1, 1), 0);
}

TEST(SheetFeatures, AMergeListOfItsOwnStillGrowsItsParent) {
  TKSheet sheet(nullptr);
  // This list keeps its own areas but enlarges the sheet it was given: right edge 4 needs 5
  // columns and bottom edge 5 needs 6 rows, while the sheet's own list stays empty.
  TKMergeCells list(&sheet);
  EXPECT_EQ(list.AddRectXY(2, 3, 4, 5), 0);
  EXPECT_EQ(sheet.ColumnCount(), 5);
  EXPECT_EQ(sheet.RowCount(), 6);
  EXPECT_EQ(sheet.MergeCells().Count(), 0);
}

TEST(SheetFeatures, RangeTextNamesCellsAndRanges) {
  EXPECT_EQ(RangeText({0, 0, 0, 0}), "A1");
  // Column 27 lies one past AA, the column at 26, which gives AB; row 99 counted from 0 is written
  // as 100.
  EXPECT_EQ(RangeText({1, 1, 27, 99}), "B2:AB100");
  EXPECT_EQ(RangeText({16383, 1048575, 16383, 1048575}), "XFD1048576");
}

}  // namespace
}  // namespace kelvane
