/*
 * Builds a workbook out of seeded random draws and copies one into streamed form. One generator is
 * made per workbook and handed by reference through the styles, the document properties and the
 * sheets down to rows, columns and cells, so each value depends on the draws made before it. The
 * style count is drawn first and passed along, because cells, rows and columns pick their style
 * ids around it. Counts are set before the items they create are filled.
 */
#include "randomworkbook.h"

#include <array>
#include <random>
#include <string>

#include "tests/support/rowsourcecopy.h"

namespace kelvane::hostile {

namespace {

// A 64-bit Mersenne Twister with helpers on top. The state moves on with each draw, so adding,
// removing or reordering a call changes what a seed yields from there on. The results of the
// standard distributions are left to the library, so a seed repeats its workbook with the same
// standard library, not necessarily with another.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}

  // Both ends can come up, and low must not exceed high. The distribution is built anew per call,
  // so the engine is the one state there is.
  int32_t Int(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(engine_);
  }
  bool Bool() { return Int(0, 1) == 1; }
  bool OneIn(int32_t n) { return Int(1, n) == 1; }
  double Real(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
  }
  // Any 32-bit colour, system colours and the window colour included.
  TGraphicsColor Color() {
    switch (Int(0, 3)) {
      case 0:
        return clWindow;
      case 1:
        // The high bit marks a system colour and the low bits hold its index: a draw of 5 gives
        // 0x80000005.
        return static_cast<TGraphicsColor>(0x80000000u | static_cast<uint32_t>(Int(0, 30)));
      case 2:
        return static_cast<TGraphicsColor>(engine_());
      default:
        return Int(0, 0xFFFFFF);
    }
  }
  // A size from every range the model holds: negative, zero, tiny, ordinary, huge.
  double Size() {
    switch (Int(0, 5)) {
      case 0:
        return -Real(0, 50);
      case 1:
        return 0;
      case 2:
        return Real(0, 0.01);
      case 3:
        return 1e9;
      default:
        return Real(1, 200);
    }
  }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    // The list must not be empty, as Int(0, -1) breaks the distribution's precondition. The result
    // refers into the list, which has to outlive it.
    return items[static_cast<std::size_t>(Int(0, static_cast<int32_t>(items.size()) - 1))];
  }

  // A text of pieces: plain words, every byte, UTF-8, markup, references, numbers, dates,
  // link and formula shapes.
  std::string Text(int32_t maxPieces = 4) {
    static const std::vector<std::string> kPieces = {
        "plain",
        " two  spaces ",
        "\t",
        "\n",
        "\r\n",
        "&",
        "&amp;",
        "&#38;",
        "&#0;",
        "&#xD800;",
        "&bogus;",
        "<",
        ">",
        "]]>",
        "\"",
        "'",
        "<B>bold</B>",
        "<I><U>x</U></I>",
        "<Font html:Color=\"#zz\" html:Size=\"big\">f</Font>",
        "<Font html:Face=\"A&B\">g</Font>",
        "<Sub>2</Sub><Sup>3</Sup>",
        "<S>",
        "</B>",
        "<B a='1\">",
        "\xC3\xA9",
        "\xD0\x96",
        "\xF0\x9F\x98\x80",
        "\xEF\xBF\xBE",
        "\xED\xA0\x80",
        "\x80",
        "\xFF",
        "\xC0\xAF",
        "1,5",
        "-0",
        "1e308",
        "5e-324",
        "007",
        "2026-03-09",
        "2026-03-09T14:30",
        "1899-12-30T06:00",
        "TRUE",
        "#DIV/0!",
        "#N/A",
        "=SUM(A1:B2)",
        "=RC[-1]*2",
        "=",
        "==",
        "=Sheet2!A1",
        "='a b'!R1C1",
        "http://a.b/x y",
        "#Sheet1.A1",
        "100%",
        "[1]",
        "{x}",
        "|",
        "\\",
        "&L&P&C&D&R&F",
        "&&",
        "%zz",
        ":x",
        "''quoted''",
        "[]*?:/\\"};
    std::string text;
    // Zero pieces are possible, so with the default of 4 one text in five is empty, and with 2 one
    // in three.
    const int32_t pieces = Int(0, maxPieces);
    for (int32_t i = 0; i < pieces; ++i) {
      // About one piece in four is a single byte, NUL included. Pieces are joined without a
      // separator, so neighbours can form new shapes: "<S>" followed by "</B>" leaves a closing
      // tag that matches nothing open.
      if (OneIn(4))
        text += static_cast<char>(Int(0, 255));
      else
        text += Pick(kPieces);
    }
    return text;
  }

 private:
  std::mt19937_64 engine_;
};

void RandomEdge(Random& random, TKBorderStyle& edge) {
  edge.SetLineStyle(static_cast<TKBorderType>(random.Int(-1, 9)));
  edge.SetWeight(static_cast<uint8_t>(random.Int(0, 255)));
  edge.SetColor(random.Color());
}

void RandomStyle(Random& random, TKStyle& style) {
  TKAlignment& alignment = style.Alignment();
  alignment.SetHorizontal(static_cast<TKHorizontalAlignment>(random.Int(-1, 11)));
  // A draw of 7 is outside the enumeration, and the setter turns it into KVAutomatic.
  alignment.SetVertical(static_cast<TKVerticalAlignment>(random.Int(-1, 8)));
  alignment.SetIndent(random.Int(-5, 300));
  alignment.SetRotate(random.Int(-400, 400));
  alignment.SetShrinkToFit(random.Bool());
  alignment.SetVerticalText(random.Bool());
  alignment.SetWrapText(random.Bool());
  for (int32_t i = 0; i < TKBorder::kEdgeCount; ++i)
    if (random.Bool()) RandomEdge(random, *style.Border().Edge(i));
  TFont& font = style.Font();
  if (random.Bool()) font.SetName(random.Text(2));
  font.SetSize(random.Int(-5, 500));
  font.SetColor(random.Color());
  font.SetCharSet(static_cast<uint8_t>(random.Int(0, 255)));
  font.SetPitch(static_cast<TFontPitch>(random.Int(0, 2)));
  TFontStyles styles;
  for (TFontStyle s : {fsBold, fsItalic, fsStrikeOut, fsUnderline})
    if (random.Bool()) styles.Include(s);
  font.SetStyle(styles);
  style.SetBGColor(random.Color());
  style.SetPatternColor(random.Color());
  style.SetCellPattern(static_cast<TKCellPattern>(random.Int(-1, 20)));
  static const std::vector<std::string> kFormats = {"General",
                                                    "",
                                                    "0.00",
                                                    "#,##0.00 \"<EUR>\"",
                                                    "0%",
                                                    "yyyy-mm-dd",
                                                    "hh:mm",
                                                    "@",
                                                    "[Red]0;-0;\"zero\";@",
                                                    "# ?/?",
                                                    "0.00E+00",
                                                    "[>100]0;0.0",
                                                    "\"",
                                                    "[",
                                                    "Short Date"};
  style.SetNumberFormat(random.OneIn(4) ? random.Text(2) : random.Pick(kFormats));
  style.SetProtect(random.Bool());
  style.SetHideFormula(random.Bool());
}

// styles is the number of styles in the list and bounds the style id below. Type and data are
// drawn separately, so a number cell can hold text that is no number.
void RandomCell(Random& random, TKCell& cell, int32_t styles) {
  cell.SetCellType(static_cast<TKCellType>(random.Int(-1, 5)));
  cell.SetData(random.Text());
  if (random.OneIn(4)) cell.SetFormula(random.OneIn(2) ? "=" + random.Text(2) : random.Text(2));
  if (random.OneIn(4)) cell.SetHRef(random.Text(3));
  if (random.OneIn(4)) cell.SetHRefScreenTip(random.Text(2));
  if (random.OneIn(3)) {
    cell.SetComment(random.Text());
    cell.SetCommentAuthor(random.Text(2));
    cell.SetShowComment(random.Bool());
    cell.SetAlwaysShowComment(random.Bool());
  }
  // Ids run past both ends of the list: with 3 styles, 0 to 2 exist, while -2, -1, 3 and 4 are
  // drawn as well.
  cell.SetCellStyle(random.Int(-2, styles + 1));
}

void RandomRowColumn(Random& random, TKRowColOptions& options, int32_t styles) {
  // The three setters write the same size in different units, so one is chosen; a second call
  // would overwrite the first.
  switch (random.Int(0, 2)) {
    case 0:
      options.SetSize(random.Size());
      break;
    case 1:
      options.SetSizeMM(random.Size());
      break;
    default:
      options.SetSizePix(random.Int(-5, 5000));
      break;
  }
  options.SetHidden(random.OneIn(4));
  options.SetAutoFit(random.Bool());
  options.SetPageBreak(random.OneIn(4));
  options.SetStyleID(random.Int(-2, styles + 1));
}

void RandomSheetOptions(Random& random, TKSheetOptions& options) {
  options.SetZoom(static_cast<uint16_t>(random.Int(0, 1000)));
  options.SetShowGridLines(random.Bool());
  options.SetShowHeadings(random.Bool());
  options.SetShowFormulas(random.Bool());
  options.SetPrintScale(static_cast<uint16_t>(random.Int(0, 1000)));
  if (random.OneIn(3))
    options.SetFitToPages(static_cast<uint16_t>(random.Int(0, 40)),
                          static_cast<uint16_t>(random.Int(0, 40)));
  options.SetPrintGridLines(random.Bool());
  options.SetPrintHeadings(random.Bool());
  options.SetActiveCol(static_cast<uint16_t>(random.Int(0, 65535)));
  options.SetActiveRow(static_cast<uint16_t>(random.Int(0, 65535)));
  options.SetMarginBottom(static_cast<uint16_t>(random.Int(0, 65535)));
  options.SetMarginLeft(static_cast<uint16_t>(random.Int(0, 300)));
  options.SetMarginTop(static_cast<uint16_t>(random.Int(0, 300)));
  options.SetMarginRight(static_cast<uint16_t>(random.Int(0, 65535)));
  options.SetPortraitOrientation(random.Bool());
  options.SetCenterHorizontal(random.Bool());
  options.SetCenterVertical(random.Bool());
  options.SetStartPageNumber(random.Int(-100, 100000));
  options.SetHeaderMargin(static_cast<uint16_t>(random.Int(0, 65535)));
  options.SetFooterMargin(static_cast<uint16_t>(random.Int(0, 300)));
  options.SetHeaderData(random.Text());
  options.SetFooterData(random.Text());
  options.SetPaperSize(static_cast<uint8_t>(random.Int(0, 255)));
  // Draws 2 and 3 set neither, so about half of the sheets get no frozen or split panes, and none
  // gets both. The top left cell and the active pane below are drawn independently and can be
  // present without panes.
  switch (random.Int(0, 3)) {
    case 0:
      options.SetFreezePanes(random.Int(-1, 20000), random.Int(-1, 2000000));
      break;
    case 1:
      options.SetSplitPanes(random.Real(-10, 5000), random.Real(-10, 5000));
      break;
    default:
      break;
  }
  if (random.OneIn(3)) options.SetPaneTopLeftCell(random.Int(-1, 20000), random.Int(-1, 2000000));
  if (random.OneIn(3)) options.SetActivePane(static_cast<TKPane>(random.Int(-1, 4)));
}

void RandomSheet(Random& random, TKSheet& sheet, int32_t styles) {
  // At least one name in four or so is empty, and nothing keeps two sheets from getting the same
  // one.
  sheet.SetName(random.OneIn(4) ? std::string() : random.Text(3));
  // The counts come first, since the loops below reach columns, rows and cells by index. Either
  // can be 0, which leaves a sheet without cells.
  sheet.SetColumnCount(random.Int(0, 6));
  sheet.SetRowCount(random.Int(0, 6));
  sheet.SetDefaultColumnWidth(random.Size());
  sheet.SetDefaultRowHeight(random.Size());
  sheet.SetTabColor(random.Color());
  sheet.SetProtected(random.Bool());
  sheet.SetRightToLeft(random.OneIn(4));
  sheet.SetSelected(random.OneIn(3));
  sheet.SetVisibility(static_cast<TKSheetVisibility>(random.Int(-1, 3)));
  for (int32_t c = 0; c < sheet.ColumnCount(); ++c)
    if (random.Bool()) RandomRowColumn(random, *sheet.Columns(c), styles);
  for (int32_t r = 0; r < sheet.RowCount(); ++r)
    if (random.Bool()) RandomRowColumn(random, *sheet.Rows(r), styles);
  for (int32_t r = 0; r < sheet.RowCount(); ++r)
    for (int32_t c = 0; c < sheet.ColumnCount(); ++c)
      if (!random.OneIn(4)) RandomCell(random, *sheet.Cell(c, r), styles);
  // Cell indexes go up to 5 at most, so corners at -1, 6 or 7 lie outside the sheet. The corners
  // are drawn independently, so areas can be reversed, cover one cell or overlap.
  const int32_t areas = random.Int(0, 4);
  for (int32_t i = 0; i < areas; ++i)
    sheet.MergeCells().AddRectXY(random.Int(-1, 6), random.Int(-1, 6), random.Int(-1, 7),
                                 random.Int(-1, 7));
  RandomSheetOptions(random, sheet.SheetOptions());
}

}  // namespace

void BuildRandomWorkbook(TKelvane& workbook, uint64_t seed) {
  Random random(seed);
  const int32_t styles = random.Int(0, 5);
  workbook.Styles().SetCount(styles);
  RandomStyle(random, workbook.Styles().DefaultStyle());
  for (int32_t i = 0; i < styles; ++i)
    RandomStyle(random, workbook.Styles().Items(i));
  TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  properties.SetAuthor(random.Text());
  properties.SetLastAuthor(random.Text());
  properties.SetCompany(random.Text());
  properties.SetVersion(random.OneIn(2) ? "11.9999" : random.Text(2));
  // About three in four dates fall between 1899-12-30 and 2064; the rest reach 1e7 days either
  // way, far beyond years 1 to 9999.
  properties.SetCreated(random.OneIn(4) ? random.Real(-1e7, 1e7) : random.Real(0, 60000));
  properties.SetWindowHeight(static_cast<uint16_t>(random.Int(0, 65535)));
  properties.SetWindowWidth(static_cast<uint16_t>(random.Int(0, 65535)));
  properties.SetWindowTopX(random.Int(-100000, 100000));
  properties.SetWindowTopY(random.Int(-100000, 100000));
  properties.SetModeR1C1(random.Bool());
  workbook.SetHorPixelSize(random.OneIn(4) ? random.Real(-1, 2) : 0.265);
  workbook.SetVertPixelSize(random.OneIn(4) ? random.Real(-1, 2) : 0.265);
  workbook.Sheets().SetCount(random.Int(1, 3));
  for (int32_t i = 0; i < workbook.Sheets().Count(); ++i)
    RandomSheet(random, *workbook.Sheets().Sheet(i), styles);
  // Each sheet drew its own visibility, so all of them may be hidden. This has to follow the loop,
  // or RandomSheet would overwrite the choice.
  workbook.Sheets()
      .Sheet(random.Int(0, workbook.Sheets().Count() - 1))
      ->SetVisibility(KSheetVisible);
}

void StreamedRandomCopy(const TKelvane& model, TKelvane& target) {
  testsupport::StreamedCopy(model, target, true);
  // Carries each sheet's visibility over after the copy. By then target must have at least as many
  // sheets as model, in the same order.
  for (int32_t i = 0; i < model.Sheets().Count(); ++i)
    target.Sheets().Sheet(i)->SetVisibility(model.Sheets().Sheet(i)->Visibility());
}

}  // namespace kelvane::hostile
