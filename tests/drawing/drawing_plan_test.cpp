// The plan of a save's drawings: what it refuses before anything is written, which images
// it stores, the values it caches, the references it writes and where anchors fall.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kelvane/save/detail/drawingplan.h"
#include "kelvane/toolkit/errors.h"
#include "tests/drawing/drawingworkbook.h"

namespace kelvane {
namespace {

using savedetail::TKDrawingPlan;
using savedetail::TKPackageFormat;

// Builds TKDrawingPlan objects straight from a workbook and inspects them without writing a
// package. PlanOf gathers the names of the chosen sheets and constructs the plan; the tests then
// read its media list, planned images and charts, cached cell values and reference texts, or
// expect the constructor to throw. Most start from BuildDrawingWorkbook and change one detail
// first, so expected numbers depend on that workbook's contents. The last test needs no plan: it
// checks the geometry functions on a bare sheet with round sizes.
TKDrawingPlan PlanOf(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                     TKPackageFormat format = TKPackageFormat::XLSX) {
  // The copy is static so that the index list outlives this call, even when the caller passes a
  // temporary such as {0, 1}. The next call overwrites it, so finish with one plan before making
  // another from different indexes.
  static TKLSaveIntArray kept;
  kept = indexes;
  TKLSaveStrArray names;
  // Names run parallel to indexes: entry i is the name of the sheet at indexes[i].
  for (const int32_t index : indexes)
    names.push_back(workbook.Sheets().Sheet(index)->Name());
  return TKDrawingPlan(workbook, kept, names, format);
}

TEST(DrawingPlan, RefusesBadDrawingsNamingThem) {
  const struct {
    const char* expected;  // part of the message
    // Applied to a freshly built workbook, so each case has only its own defect. Messages count
    // images, charts and series from 1, while the calls here count from 0: Series(1) is reported
    // as series 2.
    std::function<void(TKelvane&)> spoil;
    TKPackageFormat format = TKPackageFormat::XLSX;
  } cases[] = {
      {"image 4 on sheet 'All charts' has no picture loaded",
       [](TKelvane& w) { w.Sheets().Sheet(1)->Drawings().AddImage(); }},
      {"image 2 on sheet 'Report' has no picture loaded",
       [](TKelvane& w) { w.Sheets().Sheet(0)->Drawings().AddImage() = TKImage(); }},
      {"is an SVG image",
       [](TKelvane& w) {
         w.Sheets().Sheet(0)->Drawings().Image(0)->LoadFromFile(
             drawingtest::ImagePath("shape.svg"));
       }},
      {"chart 1 on sheet 'Report' has no series",
       [](TKelvane& w) { w.Sheets().Sheet(0)->Drawings().Chart(0)->ClearSeries(); }},
      {"series 2 has no values",
       [](TKelvane& w) { w.Sheets().Sheet(0)->Drawings().Chart(0)->Series(1)->SetValues({}); }},
      {"which is neither one row nor one column",
       [](TKelvane& w) {
         // Columns 1 to 2 by rows 1 to 6 make a block two cells wide, from which no single run of
         // values can be read.
         w.Sheets().Sheet(0)->Drawings().Chart(0)->Series(0)->SetValues(1, 1, 2, 6);
       }},
      {"whose cells are all empty",
       [](TKelvane& w) {
         w.Sheets().Sheet(0)->Drawings().Chart(0)->Series(0)->SetValues(5, 1, 5, 6);
       }},
      {"beyond the format's grid",
       [](TKelvane& w) {
         // An .xlsx sheet has 1,048,576 rows, so row 2,000,000 cannot be addressed.
         w.Sheets().Sheet(0)->Drawings().Chart(0)->Series(0)->SetValues(1, 1, 1, 2000000);
       }},
      {"refers to sheet 7, which this save does not write",
       [](TKelvane& w) {
         // The last argument is the sheet index, and only sheets 0 and 1 are in this save.
         w.Sheets().Sheet(0)->Drawings().Chart(0)->Series(0)->SetCategories(0, 1, 0, 6, 7);
       }},
      {"is anchored outside the format's grid",
       [](TKelvane& w) { w.Sheets().Sheet(0)->Drawings().Image(0)->SetAnchor(20000, 0); }},
  };
  for (const auto& c : cases) {
    TKelvane workbook;
    drawingtest::BuildDrawingWorkbook(workbook);
    c.spoil(workbook);
    try {
      // The constructor itself must throw. Should it not, ADD_FAILURE records the case without
      // ending the test, so the remaining rows still run.
      PlanOf(workbook, {0, 1}, c.format);
      ADD_FAILURE() << "no error for: " << c.expected;
    } catch (const EKelvaneError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << error.what() << "\nexpected: " << c.expected;
    }
  }
}

TEST(DrawingPlan, StoresEqualImagesOnceAndSVGOnlyInODS) {
  TKelvane workbook;
  drawingtest::BuildDrawingWorkbook(workbook);
  // A copy of the sheet shares the bytes; "All charts" loads the logo anew.
  workbook.Sheets().SetCount(3);
  workbook.Sheets().Sheet(2)->Assign(workbook.Sheets().Sheet(0));
  workbook.Sheets().Sheet(2)->SetName("Copy");
  const TKDrawingPlan plan = PlanOf(workbook, {0, 1, 2});
  // Media are numbered in the order of their first use. The logo comes first on sheet 0, so the
  // equal picture on sheet 1 and the one on the copy both point to entry 0.
  ASSERT_EQ(plan.Media().size(), 3u);  // logo, photo, mark
  EXPECT_EQ(plan.Media()[0].extension, "png");
  EXPECT_EQ(plan.Media()[1].mediaType, "image/jpeg");
  EXPECT_EQ(plan.Media()[2].extension, "gif");
  EXPECT_EQ(plan.Images(0)[0].media, 0);
  EXPECT_EQ(plan.Images(1)[2].media, 0);
  EXPECT_EQ(plan.Images(2)[0].media, 0);
  // One chart on the report, six on "All charts" and one on the copy. Numbers run on through the
  // sheets from 1, so the copy's chart is number 8.
  EXPECT_EQ(plan.ChartCount(), 8);
  EXPECT_EQ(plan.Charts(2).front().number, 8);

  // The same replacement that makes an XLSX plan throw in the first test is accepted for ODS.
  workbook.Sheets().Sheet(0)->Drawings().Image(0)->LoadFromFile(
      drawingtest::ImagePath("shape.svg"));
  const TKDrawingPlan ods = PlanOf(workbook, {0}, TKPackageFormat::ODS);
  EXPECT_EQ(ods.Media()[0].mediaType, "image/svg+xml");
}

TEST(DrawingPlan, CachesTheReferencedCells) {
  TKelvane workbook;
  drawingtest::BuildDrawingWorkbook(workbook);
  // Column 1, row 3 is B4, the third cell of B2:B7, so the text turns up at values[2].
  workbook.Sheets().Sheet(0)->Cell(1, 3)->SetData("n/a");  // a text among the numbers
  const TKDrawingPlan plan = PlanOf(workbook, {0, 1});
  const savedetail::TKPlannedSeries& north = plan.Charts(0)[0].series[0];
  EXPECT_EQ(north.name, "North");
  ASSERT_EQ(north.values.size(), 6u);
  EXPECT_TRUE(north.values[0].numeric);
  EXPECT_DOUBLE_EQ(north.values[0].number, 13);
  EXPECT_FALSE(north.values[2].numeric);
  EXPECT_EQ(north.values[2].text, "n/a");
  ASSERT_EQ(north.categories.size(), 6u);
  EXPECT_EQ(north.categories[5].text, "Jun");
  // A chart on another sheet reads the cells of the sheet it names.
  const savedetail::TKPlannedSeries& scatter = plan.Charts(1)[5].series[1];
  EXPECT_EQ(scatter.name, "South given as text");
  EXPECT_DOUBLE_EQ(scatter.values[5].number, 8);
  // The categories of this scatter series are numbers: they come from Report's B2:B7, the cells
  // that supply the values of the series North, hence 13 again.
  EXPECT_DOUBLE_EQ(scatter.categories[0].number, 13);
}

TEST(DrawingPlan, ReferencesQuoteSheetNamesThatNeedIt) {
  TKelvane workbook;
  drawingtest::BuildDrawingWorkbook(workbook);
  workbook.Sheets().Sheet(1)->SetName("Bob's \"data\"");
  const TKChartRange range{1, {1, 1, 1, 6}};
  // Sheet -1 stands for the sheet passed as the second argument of Reference: with 0 the cell is
  // on Report, with 1 on the renamed sheet.
  const TKChartRange cell{-1, {2, 0, 2, 0}};
  const TKDrawingPlan xlsx = PlanOf(workbook, {0, 1});
  // An apostrophe within a quoted name is doubled, while double quotes stay as they are. The ODS
  // form below repeats the sheet name at both ends of a range and has no dollar signs.
  EXPECT_EQ(xlsx.Reference(range, 0), "'Bob''s \"data\"'!$B$2:$B$7");
  EXPECT_EQ(xlsx.Reference(cell, 0), "Report!$C$1");
  const TKDrawingPlan ods = PlanOf(workbook, {0, 1}, TKPackageFormat::ODS);
  EXPECT_EQ(ods.Reference(range, 0), "'Bob''s \"data\"'.B2:'Bob''s \"data\"'.B7");
  EXPECT_EQ(ods.Reference(cell, 1), "'Bob''s \"data\"'.C1");
}

TEST(DrawingGeometry, AnchorsFallInTheCellsTheirPointsLieIn) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(4);
  sheet.SetRowCount(4);
  for (int32_t c = 0; c < 4; ++c)
    sheet.SetColumnWidths(c, 50);
  for (int32_t r = 0; r < 4; ++r)
    sheet.SetRowHeights(r, 20);
  sheet.Columns(1)->SetHidden(true);  // takes no room
  // Columns 0 and 2 give 50 each and the hidden column 1 gives nothing, so column 3 starts at 100.
  EXPECT_DOUBLE_EQ(savedetail::ColumnLeft(sheet, 3), 100);
  // Four rows of 20 make 80; rows 4 and 5 lie past the row count and add the default height.
  EXPECT_DOUBLE_EQ(savedetail::RowTop(sheet, 6), 80 + 2 * sheet.DefaultRowHeight());
  TKImage image;
  image.SetAnchor(0, 1, 10, 5);
  const savedetail::TKCellPoint start = savedetail::StartOf(sheet, image);
  EXPECT_EQ(start.column, 0);
  EXPECT_EQ(start.row, 1);
  EXPECT_DOUBLE_EQ(start.offsetX, 10);
  // 10 + 70 points right of A: past A (50) and the hidden B, 30 into C; 5 + 40 down from
  // row 2: 5 into row 4.
  const savedetail::TKCellPoint end = savedetail::EndOf(sheet, image, 70, 40);
  EXPECT_EQ(end.column, 2);
  EXPECT_DOUBLE_EQ(end.offsetX, 30);
  EXPECT_EQ(end.row, 3);
  EXPECT_DOUBLE_EQ(end.offsetY, 5);
  // Past the grid the default sizes count.
  const savedetail::TKCellPoint far =
      savedetail::CellAt(sheet, 150 + 2 * sheet.DefaultColumnWidth(), 0);
  // The visible columns A, C and D fill 150 and two default columns follow, so the point lies
  // exactly on the left edge of column 6. A point on an edge belongs to the cell that starts
  // there.
  EXPECT_EQ(far.column, 6);
  EXPECT_NEAR(far.offsetX, 0, 1e-9);
}

}  // namespace
}  // namespace kelvane
