/*
 * Fills a workbook with two sheets that use a wide range of features: styles, cell types,
 * formulas, a link, comments, a merge, page breaks and print options. BuildFeatureWorkbook is the
 * way in: it sets the document properties and the default sheet options, has the styles built, and
 * then creates and fills the sheets. Cells refer to styles by index, through the constants of the
 * feature namespace, so the style table and the sheets must stay in step. The cells are filled
 * through Put, which returns the cell for further changes.
 */
#include "featureworkbook.h"

namespace kelvane::testsupport {

namespace {

using namespace feature;

// Colours are 0x00BBGGRR, so kRed is 0x0000FF and kLightYellow, 0xCCFFFF, is FFFFCC in the usual
// RGB order.
constexpr TGraphicsColor kBlack = 0x000000;
constexpr TGraphicsColor kRed = 0x0000FF;
constexpr TGraphicsColor kGreen = 0x008000;
constexpr TGraphicsColor kBlue = 0xFF0000;
constexpr TGraphicsColor kLightYellow = 0xCCFFFF;
constexpr TGraphicsColor kLightGreen = 0xCCFFCC;

void SetEdge(TKBorderStyle& edge, TKBorderType lineStyle, uint8_t weight, TGraphicsColor color) {
  edge.SetLineStyle(lineStyle);
  edge.SetWeight(weight);
  edge.SetColor(color);
}

void BuildStyles(TKStyles& styles) {
  // Has to come before SetCount, which fills new styles from the default one; that is how the
  // styles below get this font without naming it.
  styles.DefaultStyle().Font().SetName("Liberation Sans");
  styles.SetCount(kStyleCount);

  TKStyle& header = styles.Items(kHeader);
  header.Font().SetStyle(TFontStyles{fsBold});
  header.Font().SetColor(kBlue);
  header.Alignment().SetHorizontal(KHCenter);
  header.Alignment().SetVertical(KVCenter);
  header.SetBGColor(kLightYellow);
  header.SetCellPattern(KPSolid);
  // The first four edges only; the style without lines further down goes through all six.
  for (int edge = 0; edge < 4; ++edge)
    SetEdge(*header.Border().Edge(edge), KLContinuous, 1, kBlack);

  TKStyle& number = styles.Items(kNumber);
  number.SetNumberFormat("#,##0.00");
  number.Alignment().SetHorizontal(KHRight);

  TKStyle& wrap = styles.Items(kWrap);
  wrap.Alignment().SetWrapText(true);
  wrap.Alignment().SetVertical(KVTop);
  wrap.Alignment().SetHorizontal(KHLeft);
  wrap.Alignment().SetIndent(2);

  // These two styles change one protection setting each, so the two settings can be told apart.
  styles.Items(kUnprotected).SetProtect(false);
  styles.Items(kHiddenFormula).SetHideFormula(true);

  TKStyle& fancy = styles.Items(kFancy);
  fancy.Font().SetName("DejaVu Serif");
  fancy.Font().SetSize(14);
  fancy.Font().SetColor(kRed);
  fancy.Font().SetCharSet(204);
  fancy.Font().SetPitch(fpFixed);
  fancy.Font().SetStyle(TFontStyles{fsItalic, fsUnderline, fsStrikeOut});
  fancy.Alignment().SetRotate(45);
  fancy.Alignment().SetShrinkToFit(true);
  // No two of the six edges share the same line, weight and colour, so a mix-up between edges
  // shows.
  SetEdge(fancy.Border().Left(), KLDouble, 3, kBlue);
  SetEdge(fancy.Border().Top(), KLDashDot, 2, kGreen);
  SetEdge(fancy.Border().Right(), KLDot, 1, kRed);
  SetEdge(fancy.Border().Bottom(), KLDash, 1, kBlack);
  SetEdge(fancy.Border().DiagonalLeft(), KLDot, 2, kRed);
  SetEdge(fancy.Border().DiagonalRight(), KLDashDotDot, 1, kGreen);

  TKStyle& pattern = styles.Items(kPattern);
  pattern.SetBGColor(kLightGreen);
  pattern.SetCellPattern(KPGray50);
  pattern.SetPatternColor(kRed);

  TKStyle& vertical = styles.Items(kVertical);
  vertical.Alignment().SetVerticalText(true);
  vertical.Alignment().SetVertical(KVBottom);
  vertical.Alignment().SetHorizontal(KHJustify);

  styles.Items(kDate).SetNumberFormat("yyyy-mm-dd");
  styles.Items(kPercent).SetNumberFormat("0.0%");

  // These edges have a weight and a colour but no line, a combination that is easy to lose or to
  // draw by mistake.
  TKStyle& noLine = styles.Items(kNoLineBorder);
  for (int edge = 0; edge < 6; ++edge)
    SetEdge(*noLine.Border().Edge(edge), KLNone, 2, kRed);
}

// Sets data, type and style together and returns the cell, so a formula or comment can be added in
// the same statement. The default style of -1 refers to no style.
TKCell& Put(TKSheet& sheet, int32_t column, int32_t row, const std::string& data,
            TKCellType type = KLString, int32_t style = -1) {
  TKCell& cell = *sheet.Cell(column, row);
  cell.SetData(data);
  cell.SetCellType(type);
  cell.SetCellStyle(style);
  return cell;
}

void BuildFeatureSheet(TKSheet& sheet) {
  sheet.SetName(kSheet);
  sheet.SetTabColor(kRed);
  sheet.SetSelected(true);
  // The defaults are set before the counts, because columns that already exist keep their width
  // when the default changes.
  sheet.SetDefaultRowHeight(15);
  sheet.SetDefaultColumnWidth(60);
  sheet.SetColumnCount(kColumns);
  sheet.SetRowCount(kRows);

  // There must be a text for every column: with a larger kColumns the rest of the array would be
  // null pointers, from which no std::string can be built.
  const char* headers[kColumns] = {"Name", "Value", "Flag", "Date", "Note", "Link"};
  for (int32_t c = 0; c < kColumns; ++c)
    Put(sheet, c, 0, headers[c], KLString, kHeader);

  Put(sheet, 0, 1, "Pi");
  Put(sheet, 1, 1, "3.14159", KLNumber, kNumber);
  Put(sheet, 2, 1, "1", KLBoolean);
  Put(sheet, 3, 1, "2026-01-02T03:04:05", KLDateTime, kDate);
  Put(sheet, 4, 1, "Line one\nLine two", KLString, kWrap);
  TKCell& link = Put(sheet, 5, 1, "Example link");
  link.SetHRef(kLinkTarget);
  link.SetHRefScreenTip(kLinkTip);

  Put(sheet, 0, 2, "Sum");
  // With a formula the data holds its result. B2 is column 1, row 1, so the value is 3.14159 + 1 =
  // 4.14159, and B3*2 in the next row gives 8.28318. A change to one number means changing those
  // that follow from it.
  Put(sheet, 1, 2, "4.14159", KLNumber, kNumber).SetFormula("=B2+1");
  // The word form of a boolean, next to the "1" used in the row above.
  Put(sheet, 2, 2, "False", KLBoolean);
  Put(sheet, 3, 2, "0.125", KLNumber, kPercent);
  // The blanks on both sides belong to the value.
  Put(sheet, 4, 2, "  padded  ");
  Put(sheet, 5, 2, "#DIV/0!", KLError).SetFormula("=1/0");

  Put(sheet, 0, 3, "Editable", KLString, kUnprotected);
  Put(sheet, 1, 3, "8.28318", KLNumber, kHiddenFormula).SetFormula("=B3*2");
  TKCell& commented = Put(sheet, 2, 3, "Commented");
  commented.SetComment(std::string(kComment) + "\nplease");
  commented.SetCommentAuthor(kCommentAuthor);
  commented.SetShowComment(true);
  commented.SetAlwaysShowComment(true);
  // Unlike the comment before it, this one has no author and is not always shown.
  TKCell& quiet = Put(sheet, 3, 3, "Quiet note");
  quiet.SetComment("Shown on hover");
  quiet.SetShowComment(true);

  Put(sheet, 0, 4, "Merged");
  // Covers columns 0 and 1 of rows 4 and 5. The text sits in the top left cell, and the other
  // three are left without data, so row 4 goes on at column 2.
  sheet.MergeCells().AddRectXY(0, 4, 1, 5);
  Put(sheet, 2, 4, "Fancy", KLString, kFancy);
  Put(sheet, 3, 4, "Pattern", KLString, kPattern);
  Put(sheet, 4, 4, "Vertical", KLString, kVertical);
  Put(sheet, 5, 4, "No line", KLString, kNoLineBorder);

  // Rows 6 to 8 match the row settings below: hidden, page break and automatic height.
  Put(sheet, 0, 6, "Hidden row");
  Put(sheet, 0, 7, "After break");
  Put(sheet, 0, 8, "-2.5", KLNumber);

  sheet.Columns(0)->SetWidth(90);
  sheet.Columns(2)->SetPageBreak(true);
  sheet.Columns(3)->SetWidth(70);
  sheet.Columns(4)->SetHidden(true);
  sheet.Columns(5)->SetStyleID(kWrap);
  sheet.Columns(5)->SetAutoFit(true);
  sheet.Rows(3)->SetHeight(30);
  sheet.Rows(3)->SetStyleID(kPattern);
  sheet.Rows(6)->SetHidden(true);
  sheet.Rows(7)->SetPageBreak(true);
  sheet.Rows(8)->SetAutoFit(true);

  TKSheetOptions& options = sheet.SheetOptions();
  options.SetActiveCol(2);
  options.SetActiveRow(3);
  // All four margins differ, so swapped sides show. The left margin and the paper size also
  // replace the workbook defaults.
  options.SetMarginBottom(35);
  options.SetMarginLeft(15);
  options.SetMarginTop(30);
  options.SetMarginRight(25);
  options.SetPortraitOrientation(false);
  options.SetCenterHorizontal(true);
  options.SetCenterVertical(true);
  options.SetStartPageNumber(3);
  options.SetHeaderMargin(10);
  options.SetFooterMargin(12);
  options.SetHeaderData(kHeaderText);
  options.SetFooterData(kFooterText);
  options.SetPaperSize(8);  // A3
}

// Leaves its sheet options alone, so it shows the workbook defaults, a left margin of 18 and paper
// size 1, next to the first sheet's own values.
void BuildSecondSheet(TKSheet& sheet) {
  sheet.SetName(kSecondSheet);
  sheet.SetTabColor(kGreen);
  sheet.SetRightToLeft(true);
  sheet.SetProtected(true);
  sheet.SetColumnCount(2);
  sheet.SetRowCount(2);
  Put(sheet, 0, 0, "x");
  Put(sheet, 1, 0, "y");
  Put(sheet, 0, 1, "10", KLNumber);
  Put(sheet, 1, 1, "-2.5", KLNumber);
}

}  // namespace

void BuildFeatureWorkbook(TKelvane& workbook) {
  TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  properties.SetAuthor(kAuthor);
  properties.SetLastAuthor(kLastAuthor);
  properties.SetCreated(kCreated);
  properties.SetCompany(kCompany);
  properties.SetVersion(kVersion);
  properties.SetWindowHeight(12000);
  properties.SetWindowWidth(15000);
  properties.SetWindowTopX(300);
  properties.SetWindowTopY(450);
  properties.SetModeR1C1(true);
  workbook.SetHorPixelSize(0.25);
  workbook.SetVertPixelSize(0.25);
  // Every sheet starts with these; the first sheet then changes its own.
  workbook.DefaultSheetOptions().SetPaperSize(1);  // Letter
  // Set before the sheets are created below, since they take their options from here.
  workbook.DefaultSheetOptions().SetMarginLeft(18);

  BuildStyles(workbook.Styles());
  // The sheets must exist before the next two lines dereference them.
  workbook.Sheets().SetCount(2);
  BuildFeatureSheet(*workbook.Sheets().Sheet(0));
  BuildSecondSheet(*workbook.Sheets().Sheet(1));
}

}  // namespace kelvane::testsupport
