/*
 * Exercises the list of defined names and the print spans of a sheet's options through their
 * public calls. A name is added with a formula and a scope, which is the whole workbook unless a
 * sheet index is given, and it can then be found by text and scope or by position. A refused name
 * or span throws EKelvaneError and leaves what was stored before, so the tests read the state
 * again after the refusals.
 */
#include <gtest/gtest.h>

#include "kelvane/model/definednames.h"
#include "kelvane/model/options.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {
namespace {

TEST(DefinedNames, NamesThatEveryFormatReadsAsNamesAreKept) {
  TKDefinedNames names;
  // Several of these come close to a cell reference: ABCD1 has four column letters, beyond XFD,
  // and A1B goes on after the row number.
  for (const char* name : {"Prices", "_total", "\\back", "Q1.Sales", "ABCD1", "Rate2", "R2D2",
                           "Cost", "RC_", "Ä", "TRUE1", "A1B"})
    EXPECT_NO_THROW(names.Add(name, "=1")) << name;
  EXPECT_EQ(names.Count(), 12);
  EXPECT_EQ(names.Items(3).Name, "Q1.Sales");
  EXPECT_EQ(names.Items(3).Scope, kWorkbookScope);
  EXPECT_FALSE(names.Items(3).Hidden);
}

TEST(DefinedNames, CellReferencesReservedAndMalformedNamesAreRefused) {
  // TAX2024 is refused because TAX is a column before XFD, while R, C, RC and R[1]C are references
  // in R1C1 notation.
  const char* refused[] = {
      "",          "B3",    "xfd1048576", "$A$1",         "TAX2024",          "R2C3",
      "RC",        "R",     "c12",        "R[1]C",        "rc[-2]",           "C",
      "TRUE",      "false", "Print_Area", "print_titles", "_xlnm.Print_Area", "1st",
      "has space", "a-b",   "x:y"};
  TKDefinedNames names;
  for (const char* name : refused)
    EXPECT_THROW(names.Add(name, "=1"), EKelvaneError) << name;
  EXPECT_THROW(names.Add(std::string(256, 'a'), "=1"), EKelvaneError);
  EXPECT_NO_THROW(names.Add(std::string(255, 'a'), "=1"));
  // Only the name of 255 characters was stored, so none of the refused ones left an entry behind.
  EXPECT_EQ(names.Count(), 1);
}

TEST(DefinedNames, AClashInTheSameScopeIsRefusedAndOtherScopesAreApart) {
  TKDefinedNames names;
  names.Add("Rate", "=0.2");
  EXPECT_THROW(names.Add("RATE", "=0.3"), EKelvaneError);
  names.Add("rate", "=0.3", 0);
  names.Add("Rate", "=0.4", 1, true);
  EXPECT_THROW(names.Add("RaTe", "=0.5", 1), EKelvaneError);
  EXPECT_EQ(names.IndexOf("RATE"), 0);
  EXPECT_EQ(names.IndexOf("Rate", 0), 1);
  EXPECT_EQ(names.IndexOf("rate", 1), 2);
  // A lookup on a sheet does not fall back to the workbook's name: sheet 2 has none of its own, so
  // the answer is -1.
  EXPECT_EQ(names.IndexOf("Rate", 2), -1);
  EXPECT_TRUE(names.Items(2).Hidden);
  try {
    names.Add("Rate", "=1", 1);
    FAIL();
  } catch (const EKelvaneError& error) {
    EXPECT_STREQ(error.what(), "defined name 'Rate' is already defined on sheet 1");
  }
}

TEST(DefinedNames, FormulasAndScopesAreChecked) {
  TKDefinedNames names;
  // A formula needs an equals sign with something other than blanks after it.
  for (const char* formula : {"", "=", "= ", "Data!A1", "0.2"})
    EXPECT_THROW(names.Add("Name", formula), EKelvaneError) << formula;
  EXPECT_THROW(names.Add("Name", "=1", -2), EKelvaneError);
  EXPECT_EQ(names.Count(), 0);
}

TEST(DefinedNames, DeleteClearAndAssign) {
  TKDefinedNames names;
  names.Add("One", "=1");
  names.Add("Two", "=2", 0);
  names.Add("Three", "=3");
  // Positions outside the list are ignored; deleting 0 then moves Two to position 0 and Three to
  // 1.
  names.Delete(5);
  names.Delete(-1);
  names.Delete(0);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Items(0).Name, "Two");
  TKDefinedNames copy;
  copy.Assign(&names);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(1), names.Items(1));
  names.Clear();
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

TEST(PrintAreaAndTitles, InvertedOrOutsideSpansAreRefusedAndLeaveThePreviousOnes) {
  TKSheetOptions options;
  EXPECT_FALSE(options.HasPrintArea() || options.HasPrintTitleRows() ||
               options.HasPrintTitleColumns());
  options.SetPrintArea({1, 2, 3, 4});
  // The order is left, top, right, bottom: the first has its left past its right, the second its
  // top past its bottom.
  for (const TRect& bad : {TRect{3, 0, 1, 0}, TRect{0, 4, 0, 2}, TRect{-1, 0, 0, 0},
                           TRect{0, 0, kMaxPaneColumn + 1, 0}, TRect{0, 0, 0, kMaxPaneRow + 1}})
    EXPECT_THROW(options.SetPrintArea(bad), EKelvaneError);
  EXPECT_EQ(options.PrintArea(), (TRect{1, 2, 3, 4}));
  options.SetPrintTitleRows(0, 1);
  options.SetPrintTitleColumns(2, 2);
  EXPECT_THROW(options.SetPrintTitleRows(2, 1), EKelvaneError);
  EXPECT_THROW(options.SetPrintTitleRows(-1, 3), EKelvaneError);
  EXPECT_THROW(options.SetPrintTitleColumns(0, kMaxPaneColumn + 1), EKelvaneError);
  EXPECT_EQ(options.PrintTitleFirstRow(), 0);
  EXPECT_EQ(options.PrintTitleLastRow(), 1);
  EXPECT_EQ(options.PrintTitleFirstColumn(), 2);
  TKSheetOptions copy;
  copy.Assign(&options);
  EXPECT_TRUE(copy.HasPrintArea() && copy.HasPrintTitleRows() && copy.HasPrintTitleColumns());
  EXPECT_EQ(copy.PrintTitleLastColumn(), 2);
  // The pair -1, -1 clears the title rows, whereas -1 with a real last row throws.
  options.SetPrintTitleRows(-1, -1);
  options.ClearPrintArea();
  EXPECT_FALSE(options.HasPrintTitleRows() || options.HasPrintArea());
  EXPECT_TRUE(options.HasPrintTitleColumns());
}

}  // namespace
}  // namespace kelvane
