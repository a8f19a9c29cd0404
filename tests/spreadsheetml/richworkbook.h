// A workbook that uses most of what a SpreadsheetML document can say: two sheets, styles
// with fonts, colors and borders, a merged area, a comment, a hyperlink, numbers, R1C1
// formulas, Cyrillic text, simple markup and line breaks.
#pragma once

#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"

namespace kelvane::test {

// What a reader should show for each cell of a sheet, row by row (CSV-like values).
struct ExpectedSheet {
  // Must equal the name given to the sheet, since the LibreOffice test builds the path of the
  // exported file from it, as in "rich-Report.csv".
  std::string name;
  std::vector<std::vector<std::string>> rows;
};

// Column comes before row. Type and style are set on every call, so using this on a cell prepared
// earlier puts back KLString and -1 unless they are passed again. Formula, comment and link are
// not touched.
inline void SetCell(TKSheet& sheet, int32_t c, int32_t r, const std::string& data,
                    TKCellType type = KLString, int32_t style = -1) {
  TKCell& cell = *sheet.Cell(c, r);
  cell.SetData(data);
  cell.SetCellType(type);
  cell.SetCellStyle(style);
}

// Styles: 0 title (bold, 14 pt, white on blue, centred), 1 header (italic, red, bottom
// border), 2 money ("0.00", thin borders all round), 3 wrapped text.
inline void BuildRichStyles(TKelvane& workbook) {
  TKStyles& styles = workbook.Styles();
  styles.DefaultStyle().Font().SetName("Arial");
  styles.DefaultStyle().Font().SetCharSet(204);
  styles.SetCount(4);

  TKStyle& title = styles.Items(0);
  title.Font().SetStyle(TFontStyles{fsBold});
  title.Font().SetSize(14);
  // Colors hold blue in the higher byte and red in the lowest: 0x00800000 below is the dark blue
  // that LibreOffice reports as #000080, and 0x000000FF in the header style is red.
  title.Font().SetColor(0x00FFFFFF);
  title.SetBGColor(0x00800000);
  title.SetCellPattern(KPSolid);
  title.Alignment().SetHorizontal(KHCenter);
  title.Alignment().SetVertical(KVCenter);

  TKStyle& header = styles.Items(1);
  header.Font().SetStyle(TFontStyles{fsItalic, fsUnderline});
  header.Font().SetColor(0x000000FF);
  header.Border().Bottom().SetLineStyle(KLContinuous);
  header.Border().Bottom().SetWeight(2);

  TKStyle& money = styles.Items(2);
  money.SetNumberFormat("0.00");
  for (int32_t edge = 0; edge < 4; ++edge) {
    money.Border().Edge(edge)->SetLineStyle(KLContinuous);
    money.Border().Edge(edge)->SetWeight(1);
    money.Border().Edge(edge)->SetColor(0x00808080);
  }

  TKStyle& wrapped = styles.Items(3);
  wrapped.Alignment().SetWrapText(true);
  wrapped.Alignment().SetVertical(KVTop);
  wrapped.Font().SetName("Times New Roman");
}

// Cell contents here must stay in step with RichWorkbookValues, and a change to the output also
// changes the golden files built from this workbook. Created is not set, so callers that compare
// bytes set it themselves.
inline void BuildRichWorkbook(TKelvane& workbook) {
  TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  properties.SetAuthor("Ирина & Co");
  properties.SetLastAuthor("tester");
  properties.SetCompany("kelvane <tests>");
  BuildRichStyles(workbook);
  workbook.Sheets().SetCount(2);

  TKSheet& report = *workbook.Sheets().Sheet(0);
  report.SetName("Report");
  report.SetColumnCount(4);
  report.SetRowCount(7);
  report.SetSelected(true);
  report.Columns(0)->SetWidth(120);
  report.Columns(3)->SetWidth(60.5);
  report.Rows(0)->SetHeight(24);
  // The corners are given as left, top, right, bottom and are inclusive: columns 0 to 3 of row 0,
  // an area four cells wide and one high.
  report.MergeCells().AddRectXY(0, 0, 3, 0);
  SetCell(report, 0, 0, "Quarterly report", KLString, 0);
  const char* headers[] = {"Item", "Qty", "Price", "Total"};
  for (int32_t c = 0; c < 4; ++c)
    SetCell(report, c, 1, headers[c], KLString, 1);
  SetCell(report, 0, 2, "Яблоко");
  SetCell(report, 1, 2, "3", KLNumber);
  SetCell(report, 2, 2, "1.25", KLNumber, 2);
  SetCell(report, 0, 3, "Груша «зелёная»");
  SetCell(report, 1, 3, "12", KLNumber);
  SetCell(report, 2, 3, "0.5", KLNumber, 2);
  for (int32_t r = 2; r <= 3; ++r) {
    TKCell& total = *report.Cell(3, r);
    // The offsets are relative to column 3, so the formula multiplies quantity by price: 3 * 1.25
    // = 3.75 in row 2 and 12 * 0.5 = 6 in row 3.
    total.SetFormula("=RC[-2]*RC[-1]");
    total.SetCellType(KLNumber);
    total.SetCellStyle(2);
  }
  // Only row 2 gets a stored result. Row 3 has none, so a reader must calculate the 6 itself.
  report.Cell(3, 2)->SetData("3.75");
  TKCell& sum = *report.Cell(3, 4);
  // Absolute R1C1 references count from one, so R3C4:R4C4 means the cells at column 3, rows 2 and
  // 3 here: 3.75 + 6 = 9.75.
  sum.SetFormula("=SUM(R3C4:R4C4)");
  sum.SetCellType(KLNumber);
  sum.SetData("9.75");
  // The tags are meant as formatting, and readers should show "Sum of totals & more" with a plain
  // ampersand.
  SetCell(report, 0, 4, "<B>Sum</B> of <I>totals</I> & more");
  TKCell& noted = *report.Cell(0, 4);
  noted.SetComment("Checked by <B>Ирина</B>");
  noted.SetCommentAuthor("Ирина");
  noted.SetShowComment(true);
  // Both kinds of line break are mixed on purpose; readers are expected to give a single LF for
  // each.
  SetCell(report, 0, 5, "line one\r\nline two\nline three", KLString, 3);
  TKCell& link = *report.Cell(1, 5);
  link.SetData("Site");
  link.SetHRef("http://example.org/search?q=1&lang=ru");
  link.SetHRefScreenTip("Open the\nsite");
  SetCell(report, 2, 5, "ok");
  SetCell(report, 3, 5, "-0.125", KLNumber);
  // Looks like an entity and a tag but is neither, so it must come back character for character.
  SetCell(report, 0, 6, "R&D; \"quoted\" 'single' <not a tag>");

  TKSheet& data = *workbook.Sheets().Sheet(1);
  data.SetName("Данные");
  data.SetColumnCount(3);
  data.SetRowCount(3);
  // Must remain the only tab color in the workbook, because a reader test checks that no second
  // one appears.
  data.SetTabColor(0x0000FF00);
  data.SheetOptions().SetPortraitOrientation(false);
  data.SheetOptions().SetHeaderData("&CPage &P");
  data.SheetOptions().SetActiveRow(2);
  data.Rows(2)->SetPageBreak(true);
  SetCell(data, 0, 0, "x");
  SetCell(data, 1, 0, "y");
  SetCell(data, 2, 0, "x*y");
  SetCell(data, 0, 1, "1.5", KLNumber);
  SetCell(data, 1, 1, "-2", KLNumber);
  TKCell& product = *data.Cell(2, 1);
  // No result is stored; readers have to arrive at 1.5 * -2 = -3.
  product.SetFormula("=RC[-2]*RC[-1]");
  product.SetCellType(KLNumber);
  SetCell(data, 0, 2, "100000", KLNumber);
  SetCell(data, 2, 2, "Привет, мир");
}

// The values readers compute or show, row by row.
inline std::vector<ExpectedSheet> RichWorkbookValues() {
  // Sheets are in workbook order, because the Gnumeric test pairs them with its output files by
  // index. Rows are compared exactly, so each is filled up with empty strings to the sheet's
  // width, four columns and then three, including the cells covered by the merged title.
  return {
      {"Report",
       {{"Quarterly report", "", "", ""},
        {"Item", "Qty", "Price", "Total"},
        {"Яблоко", "3", "1.25", "3.75"},
        {"Груша «зелёная»", "12", "0.5", "6"},
        {"Sum of totals & more", "", "", "9.75"},
        {"line one\nline two\nline three", "Site", "ok", "-0.125"},
        {"R&D; \"quoted\" 'single' <not a tag>", "", "", ""}}},
      {"Данные", {{"x", "y", "x*y"}, {"1.5", "-2", "-3"}, {"100000", "", "Привет, мир"}}},
  };
}

}  // namespace kelvane::test
