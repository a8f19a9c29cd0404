/*
 * Checks the starting values, the setters and Assign of the two option classes, one for a sheet
 * and one for the document. Each test sets values, reads them back through the getters and, where
 * copying matters, reads them from a second object. Values out of range for zoom, print scale and
 * page fitting are dropped silently, so the earlier value stays. The creation time is taken when
 * the properties object is built and from then on changes only by being set or assigned.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kelvane/model/options.h"

namespace kelvane {
namespace {

TEST(SheetOptions, StartsWithA4PortraitAndTheUsualMargins) {
  const TKSheetOptions o;
  EXPECT_EQ(o.MarginBottom(), 25);
  EXPECT_EQ(o.MarginLeft(), 20);
  EXPECT_EQ(o.MarginTop(), 25);
  EXPECT_EQ(o.MarginRight(), 20);
  EXPECT_EQ(o.HeaderMargin(), 13);
  EXPECT_EQ(o.FooterMargin(), 13);
  EXPECT_EQ(o.PaperSize(), 9);
  EXPECT_EQ(o.StartPageNumber(), 1);
  EXPECT_TRUE(o.PortraitOrientation());
  EXPECT_FALSE(o.CenterHorizontal() || o.CenterVertical());
  EXPECT_EQ(o.ActiveCol(), 0);
  EXPECT_EQ(o.ActiveRow(), 0);
  EXPECT_EQ(o.HeaderData(), "");
  EXPECT_EQ(o.FooterData(), "");
}

// Every value set here differs from its starting value, so a member that Assign forgot would show
// up as the default in the copy.
TEST(SheetOptions, AssignCopiesAllFifteenValuesAndOwnsItsTexts) {
  TKSheetOptions source;
  source.SetActiveCol(3);
  source.SetActiveRow(65535);
  source.SetMarginBottom(1);
  source.SetMarginLeft(2);
  source.SetMarginTop(3);
  source.SetMarginRight(4);
  source.SetPortraitOrientation(false);
  source.SetCenterHorizontal(true);
  source.SetCenterVertical(true);
  source.SetStartPageNumber(-7);
  source.SetHeaderMargin(5);
  source.SetFooterMargin(6);
  source.SetHeaderData("&C header");
  source.SetFooterData("page &P");
  source.SetPaperSize(0);

  TKSheetOptions copy;
  copy.Assign(&source);
  // The source changes after the copy was taken; a copy that shared its texts would now read
  // "changed".
  source.SetHeaderData("changed");
  source.SetFooterData("changed");

  EXPECT_EQ(copy.ActiveCol(), 3);
  EXPECT_EQ(copy.ActiveRow(), 65535);
  EXPECT_EQ(copy.MarginBottom(), 1);
  EXPECT_EQ(copy.MarginLeft(), 2);
  EXPECT_EQ(copy.MarginTop(), 3);
  EXPECT_EQ(copy.MarginRight(), 4);
  EXPECT_FALSE(copy.PortraitOrientation());
  EXPECT_TRUE(copy.CenterHorizontal());
  EXPECT_TRUE(copy.CenterVertical());
  EXPECT_EQ(copy.StartPageNumber(), -7);
  EXPECT_EQ(copy.HeaderMargin(), 5);
  EXPECT_EQ(copy.FooterMargin(), 6);
  EXPECT_EQ(copy.HeaderData(), "&C header");
  EXPECT_EQ(copy.FooterData(), "page &P");
  EXPECT_EQ(copy.PaperSize(), 0);
}

TEST(SheetOptions, ViewAndPrintingKeepOnlyWhatEveryFormatHolds) {
  TKSheetOptions o;
  EXPECT_EQ(o.Zoom(), 100);
  EXPECT_EQ(o.PrintScale(), 100);
  EXPECT_TRUE(o.ShowGridLines() && o.ShowHeadings());
  EXPECT_FALSE(o.ShowFormulas() || o.PrintGridLines() || o.PrintHeadings() || o.FitsToPages());
  // One object runs through the whole table, so the kept value depends on the row before: 9, 401
  // and 0 are outside 10 to 400 and leave the 400 set earlier. The last row leaves 75, which the
  // copy is checked for further down.
  const struct {
    uint16_t set;
    uint16_t kept;
  } scales[] = {{10, 10}, {400, 400}, {9, 400}, {401, 400}, {0, 400}, {75, 75}};
  for (const auto& c : scales) {
    o.SetZoom(c.set);
    o.SetPrintScale(c.set);
    EXPECT_EQ(o.Zoom(), c.kept) << c.set;
    EXPECT_EQ(o.PrintScale(), c.kept) << c.set;
  }
  // One page wide with 0 for the height still counts as fitting; it is off only when both are 0.
  o.SetFitToPages(1, 0);
  EXPECT_TRUE(o.FitsToPages());
  // The pair is taken or refused as a whole: the width is too large, so the valid height 2 is not
  // stored either.
  o.SetFitToPages(kMaxFitPages + 1, 2);
  EXPECT_EQ(o.FitToPagesWide(), 1);
  EXPECT_EQ(o.FitToPagesTall(), 0);
  o.SetShowGridLines(false);
  o.SetShowHeadings(false);
  o.SetShowFormulas(true);
  o.SetPrintGridLines(true);
  o.SetPrintHeadings(true);
  TKSheetOptions copy;
  copy.Assign(&o);
  EXPECT_EQ(copy.Zoom(), 75);
  EXPECT_EQ(copy.PrintScale(), 75);
  EXPECT_EQ(copy.FitToPagesWide(), 1);
  EXPECT_FALSE(copy.ShowGridLines() || copy.ShowHeadings());
  EXPECT_TRUE(copy.ShowFormulas() && copy.PrintGridLines() && copy.PrintHeadings());
  o.SetFitToPages(0, 0);
  EXPECT_FALSE(o.FitsToPages());
}

TEST(DocumentProperties, StartsWithPlaceholdersAndTheCurrentTime) {
  // Reading the clock on both sides brackets the creation time without a fixed clock. The
  // comparisons allow equality because the clock may not have advanced between the reads.
  const TDateTime before = Now();
  const TKelvaneDocumentProperties p;
  const TDateTime after = Now();
  EXPECT_EQ(p.Author(), "none");
  EXPECT_EQ(p.LastAuthor(), "none");
  EXPECT_EQ(p.Company(), "none");
  EXPECT_EQ(p.Version(), "11.9999");
  EXPECT_EQ(p.WindowHeight(), 20000);
  EXPECT_EQ(p.WindowWidth(), 20000);
  EXPECT_EQ(p.WindowTopX(), 150);
  EXPECT_EQ(p.WindowTopY(), 150);
  EXPECT_FALSE(p.ModeR1C1());
  EXPECT_LE(before, p.Created());
  EXPECT_LE(p.Created(), after);
  EXPECT_EQ(p.Created(), p.Created());  // read once, not on every call
}

TEST(DocumentProperties, CreatedDiffersBetweenObjectsAndAssignCopiesItExactly) {
  const TKelvaneDocumentProperties first;
  // Without the pause both objects could read the same clock value, and the strict comparison
  // below would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  TKelvaneDocumentProperties second;
  EXPECT_LT(first.Created(), second.Created());

  TKelvaneDocumentProperties source;
  source.SetAuthor("  Ann  ");
  source.SetLastAuthor("Bob");
  // The many decimals would reveal a copy that rounds the time or sends it through text, as the
  // check below is for exact equality.
  source.SetCreated(45000.123456789);
  // An empty text is a value of its own and does not bring back the placeholder "none".
  source.SetCompany("");
  source.SetVersion("16.00");
  source.SetWindowHeight(1);
  source.SetWindowWidth(2);
  source.SetWindowTopX(-3);
  source.SetWindowTopY(-4);
  source.SetModeR1C1(true);
  second.Assign(&source);
  EXPECT_EQ(second.Author(), "  Ann  ");  // blanks kept
  EXPECT_EQ(second.LastAuthor(), "Bob");
  EXPECT_EQ(second.Created(), 45000.123456789);
  EXPECT_EQ(second.Company(), "");
  EXPECT_EQ(second.Version(), "16.00");
  EXPECT_EQ(second.WindowHeight(), 1);
  EXPECT_EQ(second.WindowWidth(), 2);
  EXPECT_EQ(second.WindowTopX(), -3);
  EXPECT_EQ(second.WindowTopY(), -4);
  EXPECT_TRUE(second.ModeR1C1());
}

}  // namespace
}  // namespace kelvane
