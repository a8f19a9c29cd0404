/*
 * Checks how column widths are derived from cell contents, in three stages that build on each
 * other. First comes the text a cell shows under its number format, then the width of that text in
 * the cell's font, and last the fitting of whole sheets, held in memory or streamed from a row
 * source. Expected widths are computed with TextWidth and FittedColumnWidth instead of being
 * written as numbers, so most checks do not depend on particular font metrics.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelvane/model/kelvane.h"
#include "kelvane/save/columnfit.h"
#include "tests/support/rowsourcecopy.h"

namespace kelvane {
namespace {

class ColumnFit : public testing::Test {
 protected:
  // A style with a number format (and a font of its own when size > 0).
  int32_t Style(const std::string& format, int32_t size = 0, bool bold = false) {
    // The old count becomes the index of the new style. Styles are appended, so indexes handed out
    // earlier in the same test stay valid.
    const int32_t index = workbook_.Styles().Count();
    workbook_.Styles().SetCount(index + 1);
    TKStyle& style = workbook_.Styles().Items(index);
    style.SetNumberFormat(format);
    if (size > 0) style.Font().SetSize(size);
    if (bold) style.Font().SetStyle(TFontStyles{fsBold});
    return index;
  }
  // Callers dereference the returned pointer within a call, so the cell lives until the end of
  // that statement and is gone afterwards.
  static std::unique_ptr<TKCell> Cell(const std::string& data, TKCellType type,
                                      int32_t style = -1) {
    auto cell = std::make_unique<TKCell>();
    cell->SetData(data);
    cell->SetCellType(type);
    cell->SetCellStyle(style);
    return cell;
  }
  // An empty format means a cell without a style (-1), while "General" gets a real style with that
  // format. Both ways are covered by the table below.
  std::string Shown(const std::string& data, TKCellType type, const std::string& format = "") {
    return ShownText(workbook_, *Cell(data, type, format.empty() ? -1 : Style(format)));
  }

  // GoogleTest makes a new fixture object for each test, so styles and sheets do not carry over
  // from one test to the next.
  TKelvane workbook_;
};

TEST_F(ColumnFit, CellsShowTheirValuesAsTheirFormatsDo) {
  // Some rows show rules that are easy to miss. A second format section replaces the minus sign,
  // so -5 becomes (5.00). A number under a date format counts as a day number, so 46090 is
  // 2026-03-09. Data that does not parse as its type is shown unchanged, and markup and entities
  // in strings are resolved before display.
  const struct {
    const char* data;
    TKCellType type;
    const char* format;
    const char* shown;
  } cases[] = {
      {"1234.5", KLNumber, "#,##0.00", "1,234.50"},
      {"1234567.891", KLNumber, "#,##0", "1,234,568"},
      {"0.25", KLNumber, "0%", "25%"},
      {"0.256", KLNumber, "0.0%", "25.6%"},
      {"-5", KLNumber, "0.00;(0.00)", "(5.00)"},
      {"-5", KLNumber, "0.00", "-5.00"},
      {"12345", KLNumber, "0.00E+00", "1.23E+04"},
      {"7", KLNumber, "000", "007"},
      {"3", KLNumber, "\"Qty \"0", "Qty 3"},
      {"1e5", KLNumber, "", "100000"},
      {"0.1", KLNumber, "General", "0.1"},
      {"46090", KLNumber, "yyyy-mm-dd", "2026-03-09"},
      {"2026-03-09", KLDateTime, "dddd, mmmm d, yyyy", "Monday, March 9, 2026"},
      {"2026-03-09", KLDateTime, "ddd d mmm yy", "Mon 9 Mar 26"},
      {"2026-03-09T14:30:05", KLDateTime, "h:mm AM/PM", "2:30 PM"},
      {"2026-03-09T14:30:05", KLDateTime, "hh:mm:ss", "14:30:05"},
      {"2026-03-09", KLDateTime, "", "2026-03-09"},
      {"2026-03-09T14:30", KLDateTime, "", "2026-03-09T14:30:00"},
      {"not a date", KLDateTime, "", "not a date"},
      {"1", KLBoolean, "", "TRUE"},
      {"0", KLBoolean, "", "FALSE"},
      {"#N/A", KLError, "", "#N/A"},
      {"abc", KLNumber, "0.00", "abc"},  // no number: its text
      {"<B>bold</B> and <I>italic</I>", KLString, "", "bold and italic"},
      {"R&amp;D", KLString, "", "R&D"},
      {"two\nlines", KLString, "", "two\nlines"},
      {"", KLString, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Shown(c.data, c.type, c.format), c.shown) << c.data << " / " << c.format;
}

TEST_F(ColumnFit, WidthsFollowTheFontsAndTheLongestLine) {
  // The fitter is created before the styles it will meet: Style() adds them to the workbook while
  // the arguments of Add are evaluated. The fitter therefore has to see styles added after its
  // construction.
  TKColumnFitter fitter(workbook_);
  fitter.Add(0, *Cell("Total", KLString));
  fitter.Add(1, *Cell("Total", KLString, Style("", 20)));
  fitter.Add(2, *Cell("Total", KLString, Style("", 10, true)));
  // Lines are measured one by one, so this column is as wide as its middle line, not as the three
  // together.
  fitter.Add(3, *Cell("a\nmuch longer line\nb", KLString));
  // The markup sets the font here and is not measured as text: the width has to equal that of
  // column 2, whose style is bold at size 10. In the same way the size in the next cell has to
  // match the style of column 1.
  fitter.Add(4, *Cell("<B>Total</B>", KLString));
  fitter.Add(5, *Cell("<Font html:Size=\"20\">Total</Font>", KLString));
  const double regular = TextWidth("Total");
  EXPECT_DOUBLE_EQ(fitter.Width(0), FittedColumnWidth(regular));
  EXPECT_DOUBLE_EQ(fitter.Width(1), FittedColumnWidth(TextWidth("Total", 20)));
  EXPECT_GT(TextWidth("Total", 20), 2 * regular);  // other sizes draw a little wider
  EXPECT_DOUBLE_EQ(fitter.Width(2), FittedColumnWidth(TextWidth("Total", 10, true)));
  EXPECT_DOUBLE_EQ(fitter.Width(3), FittedColumnWidth(TextWidth("much longer line")));
  EXPECT_DOUBLE_EQ(fitter.Width(4), fitter.Width(2));
  EXPECT_DOUBLE_EQ(fitter.Width(5), fitter.Width(1));
  EXPECT_DOUBLE_EQ(fitter.Width(6), 0);  // nothing measured
  // The minimum applies even to a text of no width, whereas an unmeasured column gives 0 above, so
  // callers can tell the two apart.
  EXPECT_DOUBLE_EQ(FittedColumnWidth(0), kMinFittedColumnWidth);
  EXPECT_DOUBLE_EQ(FittedColumnWidth(1e6), kDefaultMaxColumnWidth);
  EXPECT_DOUBLE_EQ(FittedColumnWidth(1e6, 100), 100);
  // A maximum below the minimum gives way to it: the result is the minimum, not 5.
  EXPECT_DOUBLE_EQ(FittedColumnWidth(1e6, 5), kMinFittedColumnWidth);
  EXPECT_DOUBLE_EQ(FittedColumnWidth(30.4), 40.25);  // 30.4 + 8.76 + 1, to a quarter point
}

// Column 0 holds a long text in a merged area over two columns, which is left out; column
// 1 a long text kept to the maximum; column 2 nothing, so it keeps its width.
void BuildSheet(TKSheet& sheet) {
  sheet.SetColumnCount(3);
  sheet.SetRowCount(3);
  // Starts in column 0 but belongs to the merged area set on the next line, so "12.5" in row 1 is
  // what decides the width of this column.
  sheet.Cell(0, 0)->SetData("a title much wider than the column below it");
  sheet.MergeCells().AddRectXY(0, 0, 1, 0);
  sheet.Cell(0, 1)->SetData("12.5");
  sheet.Cell(0, 1)->SetCellType(KLNumber);
  sheet.Cell(1, 2)->SetData(std::string(200, 'x'));
  // A width set by hand, which shows after the fitting whether the empty column was left alone.
  sheet.SetColumnWidths(2, 77);
}

TEST_F(ColumnFit, AutoFitLeavesOutWideMergedAreasAndEmptyColumns) {
  workbook_.Sheets().SetCount(1);
  TKSheet& sheet = *workbook_.Sheets().Sheet(0);
  BuildSheet(sheet);
  // The second argument is the largest width allowed, which the 200 letters in column 1 are
  // expected to reach.
  AutoFitColumns(sheet, 200);
  EXPECT_DOUBLE_EQ(sheet.ColumnWidths(0), FittedColumnWidth(TextWidth("12.5")));
  EXPECT_DOUBLE_EQ(sheet.ColumnWidths(1), 200);
  EXPECT_DOUBLE_EQ(sheet.ColumnWidths(2), 77);
}

TEST_F(ColumnFit, AStreamedSheetIsMeasuredInAFirstPassAndWrittenAfterIt) {
  workbook_.Sheets().SetCount(1);
  BuildSheet(*workbook_.Sheets().Sheet(0));
  auto source = std::make_unique<testsupport::CopyingRowSource>(*workbook_.Sheets().Sheet(0), true);
  // Taken before the source is moved into the sheet. Moving the unique_ptr hands over ownership
  // but leaves the object where it is, so the counters can still be read through this reference.
  const testsupport::CopyingRowSource& counts = *source;
  TKSheet& streamed =
      *workbook_.Sheets().Add(std::make_unique<TKRowSourceSheet>(&workbook_, std::move(source)));
  // The merged area and the preset width are set again on the streamed sheet, so that both sheets
  // are fitted under the same conditions.
  streamed.MergeCells().AddRectXY(0, 0, 1, 0);
  streamed.SetColumnWidths(2, 77);
  AutoFitColumns(streamed, 200);
  // The in-memory sheet is fitted with the same maximum and then serves as the reference for the
  // streamed widths.
  AutoFitColumns(*workbook_.Sheets().Sheet(0), 200);
  for (int32_t c = 0; c < 3; ++c)
    EXPECT_DOUBLE_EQ(streamed.ColumnWidths(c), workbook_.Sheets().Sheet(0)->ColumnWidths(c)) << c;
  // Measuring has to fetch each of the three rows exactly once. This is checked before the cell
  // read below, which goes back to the first row.
  EXPECT_EQ(counts.Fills(), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(streamed.Cell(0, 0)->Data(), "a title much wider than the column below it");
  // Counted after the cell read, so the measuring pass and the return to row 0 together may cost a
  // single restart.
  EXPECT_EQ(counts.Restarts(), 1);
}

}  // namespace
}  // namespace kelvane
