/*
 * Checks what a TKelvane workbook holds and who owns it: pixel sizes, default sheet options,
 * styles, document properties and the list of sheets. Changing the sheet count creates or drops
 * sheets at the end of the list. A new sheet copies the default options at that moment, so tests
 * that change the options do so before the resize that should pick them up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kelvane/model/kelvane.h"

namespace kelvane {
namespace {

TEST(Workbook, StartsWithoutSheetsAndWithDefaultPixelSizes) {
  const TKelvane workbook;
  EXPECT_EQ(workbook.Sheets().Count(), 0);
  EXPECT_EQ(workbook.Sheets().Sheet(0), nullptr);
  EXPECT_EQ(workbook.Sheets().Workbook(), &workbook);
  EXPECT_EQ(workbook.Styles().Count(), 0);
  EXPECT_EQ(workbook.HorPixelSize(), 0.265);
  EXPECT_EQ(workbook.VertPixelSize(), 0.265);
  EXPECT_EQ(workbook.DefaultSheetOptions().PaperSize(), 9);
  EXPECT_EQ(workbook.DocumentProperties().Author(), "none");
}

TEST(Workbook, PixelSizesMustBePositive) {
  // Zero, negative values and NaN leave the 0.265 in place. Any tiny positive value such as 1e-9
  // is stored as given, without rounding or a lower bound.
  const struct {
    double value, stored;
  } cases[] = {{0, 0.265}, {-0.3, 0.265}, {std::nan(""), 0.265}, {0.3, 0.3}, {1e-9, 1e-9}};
  for (const auto& c : cases) {
    TKelvane workbook;
    workbook.SetHorPixelSize(c.value);
    workbook.SetVertPixelSize(c.value);
    EXPECT_EQ(workbook.HorPixelSize(), c.stored) << c.value;
    EXPECT_EQ(workbook.VertPixelSize(), c.stored) << c.value;
  }
}

TEST(Sheets, GrowingCreatesDistinctEmptySheetsOfThisWorkbook) {
  TKelvane workbook;
  workbook.DefaultSheetOptions().SetMarginTop(7);
  workbook.Sheets().SetCount(2);
  ASSERT_EQ(workbook.Sheets().Count(), 2);
  TKSheet* first = workbook.Sheets().Sheet(0);
  TKSheet* second = workbook.Sheets().Sheet(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  for (const TKSheet* sheet : {first, second}) {
    EXPECT_EQ(sheet->Workbook(), &workbook);
    EXPECT_EQ(sheet->ColumnCount(), 0);
    EXPECT_EQ(sheet->Name(), "");
    EXPECT_EQ(sheet->SheetOptions().MarginTop(), 7);
    // The sheet has its own copy of the options, so changing one sheet cannot alter the workbook's
    // defaults.
    EXPECT_NE(&sheet->SheetOptions(), &workbook.DefaultSheetOptions());
  }
  EXPECT_EQ(workbook.Sheets().Sheet(2), nullptr);
  EXPECT_EQ(workbook.Sheets().Sheet(-1), nullptr);
}

TEST(Sheets, ShrinkingKeepsTheSheetsBelowUntouched) {
  TKelvane workbook;
  workbook.Sheets().SetCount(3);
  TKSheet* first = workbook.Sheets().Sheet(0);
  first->SetName("kept");
  first->SetColumnCount(2);
  first->SetRowCount(2);
  first->Cell(1, 1)->SetData("x");
  workbook.Sheets().Sheet(2)->SetRowCount(5);

  workbook.Sheets().SetCount(1);
  EXPECT_EQ(workbook.Sheets().Count(), 1);
  // Pointers to the sheets that remain must survive a shrink, along with their cells.
  EXPECT_EQ(workbook.Sheets().Sheet(0), first);
  EXPECT_EQ(first->Name(), "kept");
  EXPECT_EQ(first->Cell(1, 1)->Data(), "x");
  EXPECT_EQ(workbook.Sheets().Sheet(1), nullptr);

  workbook.Sheets().SetCount(1);  // same count: nothing
  workbook.Sheets().SetCount(-2);
  EXPECT_EQ(workbook.Sheets().Sheet(0), first);
}

TEST(Sheets, LaterDefaultOptionsReachOnlyLaterSheets) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  // Changed between the two resizes: the first sheet keeps 9 and the second starts with 8.
  workbook.DefaultSheetOptions().SetPaperSize(8);
  workbook.Sheets().SetCount(2);
  EXPECT_EQ(workbook.Sheets().Sheet(0)->SheetOptions().PaperSize(), 9);
  EXPECT_EQ(workbook.Sheets().Sheet(1)->SheetOptions().PaperSize(), 8);
}

TEST(Workbook, SetDefaultSheetOptionsCopiesIntoItsOwnObject) {
  TKelvane workbook;
  TKSheetOptions options;
  options.SetMarginTop(10);
  workbook.SetDefaultSheetOptions(&options);
  EXPECT_EQ(workbook.DefaultSheetOptions().MarginTop(), 10);
  EXPECT_NE(&workbook.DefaultSheetOptions(), &options);
  workbook.SetDefaultSheetOptions(nullptr);
  EXPECT_EQ(workbook.DefaultSheetOptions().MarginTop(), 10);
}

TEST(Workbook, ReplacedStylesAndPropertiesAreOwnedByTheWorkbook) {
  TKelvane workbook;
  auto styles = std::make_unique<TKStyles>();
  styles->SetCount(4);
  // The raw address is saved because the smart pointer is null after the move. Equal addresses
  // show that the workbook took this very object, where the default sheet options are only copied.
  const TKStyles* given = styles.get();
  workbook.SetStyles(std::move(styles));
  EXPECT_EQ(&workbook.Styles(), given);
  // A null leaves the current object in place, so the workbook is never without styles.
  workbook.SetStyles(nullptr);
  EXPECT_EQ(&workbook.Styles(), given);

  auto properties = std::make_unique<TKelvaneDocumentProperties>();
  properties->SetAuthor("Ann");
  workbook.SetDocumentProperties(std::move(properties));
  EXPECT_EQ(workbook.DocumentProperties().Author(), "Ann");
  workbook.SetDocumentProperties(nullptr);
  EXPECT_EQ(workbook.DocumentProperties().Author(), "Ann");
}  // ASan reports a leak or a double free if ownership is wrong.

TEST(Workbook, AnOwnerFreesTheWorkbookWithItself) {
  // The owner lives on the stack and frees the workbook when the test ends, so a delete in the
  // test would free it twice.
  TComponent owner;
  auto* workbook = new TKelvane(&owner);  // ownership passes to owner
  workbook->Sheets().SetCount(2);
  workbook->Sheets().Sheet(1)->SetColumnCount(3);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), workbook);
  EXPECT_EQ(workbook->Owner(), &owner);
}

}  // namespace
}  // namespace kelvane
