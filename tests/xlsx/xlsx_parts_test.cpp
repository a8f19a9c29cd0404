// The parts' contents: cells by type, styles, sheet options, names and date serials.
#include <gtest/gtest.h>

#include "kelvane/xlsx/detail/xlsxparts.h"
#include "xlsx_test_support.h"

namespace kelvane {
namespace {

using namespace xlsxtest;

// Sheet parts are numbered from 1, so Sheets().Sheet(0) is saved as sheet1.xml; the second sheet
// of the feature workbook is read further down from sheet2.xml.
const std::string kSheet = "xl/worksheets/sheet1.xml";

// A one-sheet workbook with one cell at B2.
struct OneCell {
  TKelvane workbook;
  // Points into the grid of workbook's sheet. OneCell does not free it, and it is of use just as
  // long as workbook lives.
  TKCell* cell;
  // The grid is sized before the cell is fetched, as B2 needs two columns and two rows. Cell takes
  // the column first and counts from 0, so Cell(1, 1) is B2. The cell has no data, formula or
  // style until a test gives it one.
  OneCell() {
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    sheet.SetName("S");
    sheet.SetColumnCount(2);
    sheet.SetRowCount(2);
    cell = sheet.Cell(1, 1);
  }
  // Saves the workbook afresh on each call, so a test can change the cell and call again to see
  // the effect. The text is returned by value because the package it comes from is a temporary.
  std::string Sheet() { return SavedPackage(workbook).Part(kSheet); }
};

// The c element of B2.
std::string CellB2(const std::string& sheet) {
  // The quote after B2 is part of the search, so B20 would not be taken for it. A sheet without
  // the element gives a placeholder that equals no expected cell and reads clearly in a failure.
  const std::size_t start = sheet.find("<c r=\"B2\"");
  if (start == std::string::npos) return "<none>";
  const std::size_t empty = sheet.find("/>", start);
  // May belong to a later cell: if B2 is self-closing, the next closing c tag ends some other
  // element. The condition below decides which of the two endings counts.
  const std::size_t end = sheet.find("</c>", start);
  // The cell is empty if the self-closing mark stands right at the end of its own start tag, that
  // is, before the position just past the first closing bracket. With a v element inside, the next
  // such mark comes later, if at all, and the text up to the closing c tag is returned. The added
  // 2 and 4 are the lengths of the two endings.
  if (end == std::string::npos ||
      (empty != std::string::npos && empty < sheet.find('>', start) + 1))
    return sheet.substr(start, empty + 2 - start);
  return sheet.substr(start, end + 4 - start);
}

TEST(XLSXCells, EachTypeWritesItsValue) {
  // The whole c element is compared, so a stray attribute fails as well as a wrong value. Where t
  // is s, the 0 in v is an index into the shared strings: one cell, so its text is item 0. Dates
  // have s 1 because xf 0 is the default style and the added date format comes next. 2011-03-14 is
  // day 40616, and noon adds 12/24, giving 40616.5.
  const struct {
    TKCellType type;
    const char* data;
    // An empty text means no formula. With a formula, data is the result stored beside it, and an
    // empty data leaves the v element out.
    const char* formula;
    const char* expected;
  } cases[] = {
      {KLNumber, "1.5", "", "<c r=\"B2\"><v>1.5</v></c>"},
      {KLNumber, "-0.25", "", "<c r=\"B2\"><v>-0.25</v></c>"},
      // Texts TextToFloat reads, in the format's own notation.
      {KLNumber, "1,5", "", "<c r=\"B2\"><v>1.5</v></c>"},
      {KLNumber, " 2 ", "", "<c r=\"B2\"><v>2</v></c>"},
      {KLNumber, "1e-8", "", "<c r=\"B2\"><v>1e-08</v></c>"},
      // A number cell whose text is no number keeps its text.
      {KLNumber, "n/a", "", "<c r=\"B2\" t=\"s\"><v>0</v></c>"},
      {KLBoolean, "True", "", "<c r=\"B2\" t=\"b\"><v>1</v></c>"},
      {KLBoolean, "0", "", "<c r=\"B2\" t=\"b\"><v>0</v></c>"},
      {KLBoolean, "maybe", "", "<c r=\"B2\" t=\"b\"><v>0</v></c>"},
      {KLString, "text", "", "<c r=\"B2\" t=\"s\"><v>0</v></c>"},
      {KLError, "#N/A", "", "<c r=\"B2\" t=\"e\"><v>#N/A</v></c>"},
      {KLError, "oops", "", "<c r=\"B2\" t=\"s\"><v>0</v></c>"},
      // Dates are serial numbers shown by a date format of their own (xf 1).
      {KLDateTime, "2011-03-14", "", "<c r=\"B2\" s=\"1\"><v>40616</v></c>"},
      {KLDateTime, "2011-03-14T12:00:00", "", "<c r=\"B2\" s=\"1\"><v>40616.5</v></c>"},
      {KLDateTime, "14.03.2011", "", "<c r=\"B2\" t=\"s\"><v>0</v></c>"},
      // Formulas lose their "=", keep the cached value and type their text result.
      {KLNumber, "3", "=A1*2", "<c r=\"B2\"><f>A1*2</f><v>3</v></c>"},
      {KLNumber, "", "=A1*2", "<c r=\"B2\"><f>A1*2</f></c>"},
      // R1C1 formulas in A1, as the cell sees them.
      {KLNumber, "", "=RC[-1]*R1C1", "<c r=\"B2\"><f>A2*$A$1</f></c>"},
      {KLString, "ab", "=\"a\"&\"b\"",
       "<c r=\"B2\" t=\"str\"><f>&quot;a&quot;&amp;&quot;b&quot;</f><v>ab</v></c>"},
      {KLBoolean, "1", "=1<2", "<c r=\"B2\" t=\"b\"><f>1&lt;2</f><v>1</v></c>"},
      {KLError, "#DIV/0!", "=1/0", "<c r=\"B2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " " + c.formula);
    // A fresh workbook for each case, so no string or style of an earlier case can shift the
    // indices expected here.
    OneCell one;
    one.cell->SetCellType(c.type);
    one.cell->SetData(c.data);
    one.cell->SetFormula(c.formula);
    EXPECT_EQ(CellB2(one.Sheet()), c.expected);
  }
}

// With nothing after its equal signs a formula has no expression to store, so the cell is written
// as text. The text is the cell's data if there is some, else the formula itself: "= " with the
// data "shown" gives shown, "==" gives ==. The last case shows that a formula with an expression
// still gets its f element.
TEST(XLSXCells, AFormulaOfEqualSignsOnlyStaysTheCellsText) {
  struct Case {
    const char* formula;
    const char* data;
    const char* cell;
  };
  const Case cases[] = {
      {"=", "", "<c r=\"B2\" t=\"s\"><v>0</v></c>"},
      {"==", "", "<c r=\"B2\" t=\"s\"><v>0</v></c>"},
      {"= ", "shown", "<c r=\"B2\" t=\"s\"><v>0</v></c>"},
      {"=1+1", "", "<c r=\"B2\"><f>1+1</f></c>"},
  };
  for (const Case& c : cases) {
    OneCell book;
    book.cell->SetFormula(c.formula);
    book.cell->SetData(c.data);
    const std::string sheet = book.Sheet();
    EXPECT_EQ(CellB2(sheet), c.cell) << c.formula;
    // Looked for in the whole sheet and not just in B2, as an empty f element would be wrong
    // wherever it stood.
    EXPECT_EQ(sheet.find("<f></f>"), std::string::npos) << c.formula;
    const std::string strings = SavedPackage(book.workbook).Part("xl/sharedStrings.xml");
    // The case =1+1 holds no text, so the string table is examined just where the expected cell
    // refers to it.
    if (std::string(c.cell).find("t=\"s\"") != std::string::npos) {
      EXPECT_NE(strings.find(*c.data != 0 ? c.data : c.formula), std::string::npos) << strings;
    }
  }
}

// A cell with neither data nor style leaves no trace, not even its row element. A style makes it
// worth writing: it becomes a c element without a value, and its row comes with it.
TEST(XLSXCells, EmptyCellsAreLeftOutUnlessStyled) {
  OneCell one;
  std::string sheet = one.Sheet();
  EXPECT_NE(sheet.find("<sheetData></sheetData>"), std::string::npos) << sheet;
  // The workbook's style 0 becomes xf 1, because xf 0 is taken by the default style; hence s 1
  // after SetCellStyle(0).
  one.workbook.Styles().SetCount(1);
  one.cell->SetCellStyle(0);
  sheet = one.Sheet();
  EXPECT_NE(sheet.find("<sheetData><row r=\"2\"><c r=\"B2\" s=\"1\"/></row></sheetData>"),
            std::string::npos)
      << sheet;
  // A style index outside the table is the default style: nothing to write.
  one.cell->SetCellStyle(1);
  // SetCount(1) leaves 0 as the one valid index, so 1 is just past the end and the row disappears
  // again.
  EXPECT_NE(one.Sheet().find("<sheetData></sheetData>"), std::string::npos);
}

// The count attribute is the number of cells that refer to a string, uniqueCount the number of
// items: four cells, two of them equal, give 4 and 3. Items stand in order of first use, row by
// row: A1 is 0, B1 is 1, A2 repeats 0 and B2 is 2. Texts with outer spaces or a line break are
// marked to preserve them, as a reader could otherwise trim them.
TEST(XLSXCells, SharedStringsAreCountedOnceAndKeepSpacesAndLineBreaks) {
  OneCell one;
  TKSheet& sheet = *one.workbook.Sheets().Sheet(0);
  sheet.Cell(0, 0)->SetData("same");
  sheet.Cell(1, 0)->SetData(" padded ");
  sheet.Cell(0, 1)->SetData("same");
  // Readers see CR LF as LF either way; through the markup escaping it becomes LF here.
  sheet.Cell(1, 1)->SetData("a & <b>\r\nc");
  const TKPackage package = SavedPackage(one.workbook);
  const std::string& strings = package.Part("xl/sharedStrings.xml");
  EXPECT_NE(strings.find("count=\"4\" uniqueCount=\"3\"><si><t>same</t></si>"
                         "<si><t xml:space=\"preserve\"> padded </t></si>"
                         "<si><t xml:space=\"preserve\">a &amp; &lt;b&gt;\nc</t></si></sst>"),
            std::string::npos)
      << strings;
  // Cell(0, 1) is column 0 of row 1, hence A2; it refers to the item that A1 created.
  EXPECT_NE(package.Part(kSheet).find("<c r=\"A2\" t=\"s\"><v>0</v></c>"), std::string::npos);
}

// Each run carries the whole font: what its tags set, the cell's font for the rest (a reader
// fills a property a run leaves out from its defaults, not from the cell).
TEST(XLSXCells, MarkedUpTextsBecomeRunsInTheCellsFont) {
  OneCell one;
  TKStyles& styles = one.workbook.Styles();
  styles.SetCount(1);
  // This font differs from the default in name, size, colour and style, so a run that took a
  // property from the wrong font would show it. The colour has blue in its high byte, so 0xFF0000
  // is written as FF0000FF, while #FF0000 in the markup is red.
  TFont& font = styles.Items(0).Font();
  font.SetName("Arial");
  font.SetSize(12);
  font.SetColor(0xFF0000);  // blue
  font.SetStyle(TFontStyles{fsBold, fsUnderline});
  TKSheet& sheet = *one.workbook.Sheets().Sheet(0);
  const std::string marked = "<B>Bold</B> and <Font Color=\"#FF0000\" Size=\"14\">red</Font>";
  sheet.Cell(0, 0)->SetData(marked);
  sheet.Cell(1, 0)->SetData("<I>x</I><Sup>2</Sup><S>gone</S><U>u</U>");
  // Neither opening bracket begins a tag the markup knows, so the text stays plain: one item
  // without runs, its brackets escaped.
  sheet.Cell(0, 1)->SetData("1 < 2 <no tag>");
  // References the markup keeps stand for their characters, in plain texts too.
  sheet.Cell(1, 1)->SetData("R&amp;D &lt;B&gt;&#10;&#x416; &nbsp; &");
  // The same marked-up text in another font is another item; a plain text is not.
  sheet.SetRowCount(3);
  // Six cells make five items: A1 is 0, B1 is 1, A2 is 2, B2 is 3 and A3 is 4, because runs spell
  // out their font and A3's differs from A1's. B3 repeats B2's text and reuses item 3, since a
  // plain item carries no font and the style stays with the cell.
  sheet.Cell(0, 2)->SetData(marked);
  sheet.Cell(0, 2)->SetCellStyle(0);
  sheet.Cell(1, 2)->SetData("R&amp;D &lt;B&gt;&#10;&#x416; &nbsp; &");
  sheet.Cell(1, 2)->SetCellStyle(0);
  const TKPackage package = SavedPackage(one.workbook);
  const std::string& strings = package.Part("xl/sharedStrings.xml");
  // With black, this is the default style's font, which cells without a style take. It is kept in
  // two pieces because bold, italic and strike stand between the name and the colour, while
  // superscript and underline follow the size.
  const std::string plain = "<rFont val=\"default\"/>";
  const std::string black = "<color rgb=\"FF000000\"/><sz val=\"10\"/>";
  // Items made of literals alone are wrapped in std::string, because the braced list must have a
  // single element type. The first item is tied to the counts and the last to the end of the
  // table, which pins items 0 and 4. In A3's item the B tag adds nothing to a font that is already
  // bold, so Bold and the text after it share one run.
  for (const std::string& item :
       {"count=\"6\" uniqueCount=\"5\">"
        "<si><r><rPr>" +
            plain + "<b/>" + black +
            "</rPr><t>Bold</t></r>"
            "<r><rPr>" +
            plain + black +
            "</rPr><t xml:space=\"preserve\"> and </t></r>"
            "<r><rPr>" +
            plain + "<color rgb=\"FFFF0000\"/><sz val=\"14\"/></rPr><t>red</t></r></si>",
        "<si><r><rPr>" + plain + "<i/>" + black +
            "</rPr><t>x</t></r>"
            "<r><rPr>" +
            plain + black +
            "<vertAlign val=\"superscript\"/></rPr><t>2</t></r>"
            "<r><rPr>" +
            plain + "<strike/>" + black +
            "</rPr><t>gone</t></r>"
            "<r><rPr>" +
            plain + black + "<u/></rPr><t>u</t></r></si>",
        std::string("<si><t>1 &lt; 2 &lt;no tag&gt;</t></si>"),
        std::string("<si><t xml:space=\"preserve\">R&amp;D &lt;B&gt;\n\xD0\x96 &amp;nbsp; "
                    "&amp;</t></si>"),
        // Bold and underlined in the cell's font, the tags adding to it or replacing it.
        std::string("<si><r><rPr><rFont val=\"Arial\"/><b/><color rgb=\"FF0000FF\"/>"
                    "<sz val=\"12\"/><u/></rPr><t xml:space=\"preserve\">Bold and </t></r>"
                    "<r><rPr><rFont val=\"Arial\"/><b/><color rgb=\"FFFF0000\"/>"
                    "<sz val=\"14\"/><u/></rPr><t>red</t></r></si></sst>")})
    EXPECT_NE(strings.find(item), std::string::npos) << item << "\n" << strings;
  const std::string& cells = package.Part(kSheet);
  EXPECT_NE(cells.find("<c r=\"A3\" s=\"1\" t=\"s\"><v>4</v></c>"
                       "<c r=\"B3\" s=\"1\" t=\"s\"><v>3</v></c>"),
            std::string::npos)
      << cells;
}

// The xf numbers come about like this: 0 is the default, 1 and 2 are the two styles. Style 0 has a
// date format already, so A1 keeps xf 1. Style 1 has none: B1 holds a date alone and gets xf 3, A2
// has a time of day too and gets xf 4, and B2 shares xf 3 with B1. That makes five.
TEST(XLSXCells, DateFormatsAreAddedOnlyWhereTheStyleShowsNoDate) {
  OneCell one;
  TKStyles& styles = one.workbook.Styles();
  styles.SetCount(2);
  styles.Items(0).SetNumberFormat("dd/mm/yyyy");
  styles.Items(1).Font().SetStyle(TFontStyles{fsBold});
  TKSheet& sheet = *one.workbook.Sheets().Sheet(0);
  const struct {
    // Column and row count from 0. The style is the index in the workbook's table, one less than
    // the xf it is written as.
    int32_t column, row, style;
    const char* data;
    const char* expected;
  } cells[] = {{0, 0, 0, "2011-03-14", "<c r=\"A1\" s=\"1\"><v>40616</v></c>"},
               {1, 0, 1, "2011-03-14", "<c r=\"B1\" s=\"3\"><v>40616</v></c>"},
               {0, 1, 1, "2011-03-14T06:00:00", "<c r=\"A2\" s=\"4\"><v>40616.25</v></c>"},
               {1, 1, 1, "2011-03-15", "<c r=\"B2\" s=\"3\"><v>40617</v></c>"}};
  for (const auto& c : cells) {
    sheet.Cell(c.column, c.row)->SetData(c.data);
    sheet.Cell(c.column, c.row)->SetCellType(KLDateTime);
    sheet.Cell(c.column, c.row)->SetCellStyle(c.style);
  }
  const TKPackage package = SavedPackage(one.workbook);
  for (const auto& c : cells)
    EXPECT_NE(package.Part(kSheet).find(c.expected), std::string::npos) << c.expected;
  // The variants keep the bold font (fontId 2 is style 1's) and add a date format.
  const std::string& stylesPart = package.Part("xl/styles.xml");
  EXPECT_NE(stylesPart.find("<cellXfs count=\"5\">"), std::string::npos) << stylesPart;
  // Format 14 is a built-in date and 22 a built-in date with time, so neither needs a numFmt
  // element. The code dd/mm/yyyy is given one, numbered 164.
  EXPECT_NE(stylesPart.find("<xf numFmtId=\"14\" fontId=\"2\""), std::string::npos);
  EXPECT_NE(stylesPart.find("<xf numFmtId=\"22\" fontId=\"2\""), std::string::npos);
  EXPECT_NE(stylesPart.find("<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"),
            std::string::npos);
}

TEST(XLSXStyles, NumberFormatsByNameCodeOrBuiltInNumber) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {{"General", "numFmtId=\"0\""},
               {"Fixed", "numFmtId=\"2\""},
               {"Percent", "numFmtId=\"10\""},
               {"Short Date", "numFmtId=\"14\""},
               {"0.00", "numFmtId=\"2\""},
               {"#,##0", "numFmtId=\"3\""},
               {"0.000", "numFmtId=\"164\""},
               {"Yes/No", "formatCode=\"&quot;Yes&quot;;&quot;Yes&quot;;&quot;No&quot;\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    OneCell one;
    one.workbook.Styles().SetCount(1);
    one.workbook.Styles().Items(0).SetNumberFormat(c.format);
    const std::string styles = SavedPackage(one.workbook).Part("xl/styles.xml");
    // The expected numbers end in their closing quote, so 2 is not found inside 22.
    EXPECT_NE(styles.find(c.expected), std::string::npos) << styles;
  }
}

TEST(XLSXStyles, FontFillBorderAlignmentAndProtectionOfAStyle) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  const std::string styles = SavedPackage(workbook).Part("xl/styles.xml");
  // An empty string means that no error was found. The searches below could succeed even in a part
  // that no parser accepts, so this is checked as well.
  EXPECT_EQ(WellFormednessError(styles), "");
  // Elements are matched whole, with their children in order: a font in the styles part has its
  // size before its colour and its name last, unlike the runs of a shared string. Fill 3 is the
  // fourth, after the two reserved ones and the default style's, while font 1 and border 1 come
  // right after the default's 0.
  for (const char* part :
       {// Style 0 is xf 1, font 1, fill 3, border 1.
        "<font><b/><sz val=\"10\"/><color rgb=\"FF000000\"/><name val=\"Arial\"/></font>",
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFFCC\"/></patternFill>"
        "</fill>",
        "<border><left style=\"thin\"><color rgb=\"FF000000\"/></left><right style=\"thin\">"
        "<color rgb=\"FF000000\"/></right><top style=\"thin\"><color rgb=\"FF000000\"/></top>"
        "<bottom style=\"thin\"><color rgb=\"FF000000\"/></bottom><diagonal/></border>",
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"3\" borderId=\"1\" xfId=\"0\" "
        "applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\">"
        "<alignment horizontal=\"center\"/></xf>",
        "<alignment vertical=\"top\" wrapText=\"1\"/>",
        // Style 3: the pattern in the pattern colour over the background.
        "<font><i/><u/><sz val=\"14\"/><color rgb=\"FFFF0000\"/>",
        "<patternFill patternType=\"mediumGray\"><fgColor rgb=\"FF808080\"/>"
        "<bgColor rgb=\"FFFFFFFF\"/></patternFill>",
        "<alignment textRotation=\"45\"/><protection locked=\"0\"/>",
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"}) {
    EXPECT_NE(styles.find(part), std::string::npos) << part << "\n" << styles;
  }
}

// A background colour without a pattern fills the cell, as ODS shows it.
TEST(XLSXStyles, ColourWithoutAPatternIsASolidFill) {
  // A solid fill shows its foreground colour, so the cell's background goes into fgColor. Under a
  // pattern the roles change: fgColor takes the pattern colour and bgColor the background.
  // clWindow counts as no colour, which leaves the pattern type none.
  const struct {
    TGraphicsColor color;
    TKCellPattern pattern;
    const char* fill;
  } cases[] = {
      {0x0000FF00, KPNone,
       "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\"/></patternFill></fill>"},
      {clWindow, KPNone, "<fill><patternFill patternType=\"none\"/></fill>"},
      {0x0000FF00, KPGray50,
       "<fill><patternFill patternType=\"mediumGray\"><fgColor rgb=\"FF000000\"/>"
       "<bgColor rgb=\"FF00FF00\"/></patternFill></fill>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill);
    OneCell one;
    one.workbook.Styles().SetCount(1);
    one.workbook.Styles().Items(0).SetBGColor(c.color);
    one.workbook.Styles().Items(0).SetCellPattern(c.pattern);
    // Set in all three cases, though it belongs in the gray pattern alone: black must not turn up
    // in the solid fill or in the empty one.
    one.workbook.Styles().Items(0).SetPatternColor(clBlack);
    const std::string styles = SavedPackage(one.workbook).Part("xl/styles.xml");
    // Fills 0 and 1 are reserved, 2 the default style's: style 0 has the fourth.
    std::size_t at = 0;
    // Each pass searches from one past the last match, so after four passes the position is that
    // of the fourth fill. The closing bracket in the search text keeps the enclosing fills element
    // from being counted.
    for (int i = 0; i < 4; ++i)
      at = styles.find("<fill>", at + 1);
    // Compared at this position and not searched for, since an equal fill elsewhere in the part
    // would prove nothing about style 0.
    EXPECT_EQ(styles.compare(at, std::string(c.fill).size(), c.fill), 0) << styles.substr(at);
  }
}

// Times of day are serials below 1 on either day before 1900; links are URIs.
TEST(XLSXCells, TimesOfDayAreSerialsAndLinkTargetsURIs) {
  OneCell one;
  one.cell->SetCellType(KLDateTime);
  // Six hours are 6/24 of a day, hence 0.25; the date adds 0.
  one.cell->SetData("1899-12-30T06:00");
  // The first # begins the fragment and stays. A URI has room for no second one, so that becomes
  // %23, and the space becomes %20.
  one.cell->SetHRef("http://a.b/x y#1#2");
  const TKPackage package = SavedPackage(one.workbook);
  EXPECT_NE(CellB2(package.Part(kSheet)).find("<v>0.25</v>"), std::string::npos)
      << package.Part(kSheet);
  EXPECT_NE(package.Part("xl/worksheets/_rels/sheet1.xml.rels")
                .find("Target=\"http://a.b/x%20y#1%232\" TargetMode=\"External\""),
            std::string::npos)
      << package.Part("xl/worksheets/_rels/sheet1.xml.rels");
}

// Readers refuse an empty section of a header or footer (openpyxl drops the whole text).
TEST(XLSXWorksheet, HeaderSectionsThatHoldNothingAreLeftOut) {
  // Text without a section code goes to the centre, so Report gains an &C. A section is also empty
  // if it holds nothing XML can carry: 0x01, 0x02 and U+FFFE are forbidden there. A doubled
  // ampersand is a literal one and counts as content, so in &C&&L the L is text and does not open
  // a left section.
  const struct {
    const char* data;
    const char* written;  // the oddHeader element, or "" for no headerFooter at all
  } cases[] = {
      {"Report", "<oddHeader>&amp;CReport</oddHeader>"},
      {"&LLeft&C&RRight", "<oddHeader>&amp;LLeft&amp;RRight</oddHeader>"},
      {"&C", ""},
      {"&L&C&R", ""},
      {"\x01\x02", ""},
      {"&C\xEF\xBF\xBE", ""},
      {"&C&&", "<oddHeader>&amp;C&amp;&amp;</oddHeader>"},
      {"&C&&L", "<oddHeader>&amp;C&amp;&amp;L</oddHeader>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    OneCell one;
    one.workbook.Sheets().Sheet(0)->SheetOptions().SetHeaderData(c.data);
    const std::string sheet = one.Sheet();
    // With no section left, the headerFooter element has to go too. The other cases are matched
    // from its start tag to its end tag, so an added empty footer would fail.
    if (*c.written == '\0')
      EXPECT_EQ(sheet.find("<headerFooter>"), std::string::npos) << sheet;
    else
      EXPECT_NE(sheet.find(std::string("<headerFooter>") + c.written + "</headerFooter>"),
                std::string::npos)
          << sheet;
  }
}

// What readers refuse or drop: indentation past 250 levels, a covered cell's comment.
TEST(XLSXWorksheet, IndentationWithinReadersRangeAndCoveredCellsWithoutComments) {
  OneCell one;
  one.workbook.Styles().SetCount(1);
  // Beyond the limit by 50, it is expected as 250 and not left out.
  one.workbook.Styles().Items(0).Alignment().SetIndent(300);
  TKSheet& sheet = *one.workbook.Sheets().Sheet(0);
  sheet.Cell(0, 0)->SetCellStyle(0);
  // Merges A1 to B2, so A1 stands for the whole block and covers B2.
  sheet.MergeCells().AddRectXY(0, 0, 1, 1);
  // Both cells get the same comment and link, so the merge alone decides which of them survive.
  for (TKCell* cell : {sheet.Cell(0, 0), sheet.Cell(1, 1)}) {
    cell->SetComment("note");
    cell->SetShowComment(true);
    cell->SetHRef("https://example.org/");
  }
  const TKPackage package = SavedPackage(one.workbook);
  EXPECT_NE(package.Part("xl/styles.xml").find("indent=\"250\""), std::string::npos);
  const std::string& comments = package.Part("xl/comments1.xml");
  EXPECT_NE(comments.find("ref=\"A1\""), std::string::npos) << comments;
  EXPECT_EQ(comments.find("ref=\"B2\""), std::string::npos) << comments;
  EXPECT_EQ(package.Part(kSheet).find("<hyperlink ref=\"B2\""), std::string::npos);
}

TEST(XLSXStyles, BorderLinesByStyleAndWeight) {
  // For a continuous line the weight picks the name: 2 is medium, 3 is thick, and 0 is no line at
  // all, written as an empty left element. A dash of weight 2 has a name of its own, mediumDashed,
  // while a double line of weight 3 is simply double.
  const struct {
    TKBorderType line;
    uint8_t weight;
    const char* expected;
  } cases[] = {{KLContinuous, 0, "<left/>"},
               {KLContinuous, 2, "<left style=\"medium\">"},
               {KLContinuous, 3, "<left style=\"thick\">"},
               {KLDot, 1, "<left style=\"dotted\">"},
               {KLDash, 2, "<left style=\"mediumDashed\">"},
               {KLDashDotDot, 1, "<left style=\"dashDotDot\">"},
               {KLSlantDashDot, 2, "<left style=\"slantDashDot\">"},
               {KLDouble, 3, "<left style=\"double\">"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    OneCell one;
    one.workbook.Styles().SetCount(1);
    one.workbook.Styles().Items(0).Border().Left().SetLineStyle(c.line);
    one.workbook.Styles().Items(0).Border().Left().SetWeight(c.weight);
    const std::string styles = SavedPackage(one.workbook).Part("xl/styles.xml");
    // The first border element is the default style's, the second that of style 0. The left side
    // is its first child and so begins 8 characters on, the length of the opening border tag.
    const std::size_t second = styles.find("<border>", styles.find("<border>") + 1);
    EXPECT_EQ(styles.compare(second + 8, std::string(c.expected).size(), c.expected), 0)
        << styles.substr(second);
  }
}

TEST(XLSXWorksheet, SheetOptionsInTheirElements) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  const TKPackage package = SavedPackage(workbook);
  const std::string& report = package.Part(kSheet);
  // Texts that span several elements fix their order too: sheetPr comes before dimension, and
  // legacyDrawing is last in the worksheet. Columns count from 1 in col, so 3 is C. Margins are in
  // inches: 0.393701 is 10/25.4, that is, 10 mm. The tool tip's line break is a character
  // reference because an XML parser turns a raw one in an attribute into a space.
  for (const char* part :
       {"<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1:F6\"/>",
        "<sheetView workbookViewId=\"0\"/>",
        "<sheetFormatPr defaultColWidth=\"9.140625\" defaultRowHeight=\"12.75\" "
        "customHeight=\"1\"/>",
        "<col min=\"3\" max=\"3\" width=\"19.046875\" customWidth=\"1\"/>",
        "<col min=\"6\" max=\"6\" width=\"9.140625\" hidden=\"1\" customWidth=\"1\"/>",
        "<row r=\"3\" ht=\"30\" customHeight=\"1\">", "<row r=\"6\" hidden=\"1\">",
        "<mergeCells count=\"1\"><mergeCell ref=\"A5:B5\"/></mergeCells>",
        "<hyperlinks><hyperlink ref=\"E4\" r:id=\"rId1\" tooltip=\"Open&#10;it\"/></hyperlinks>",
        "<pageMargins left=\"0.393701\" right=\"0.787402\" top=\"0.984252\" "
        "bottom=\"0.984252\" header=\"0.511811\" footer=\"0.511811\"/>",
        "<pageSetup paperSize=\"8\" firstPageNumber=\"3\" orientation=\"landscape\" "
        "useFirstPageNumber=\"1\"/>",
        "<headerFooter><oddHeader>&amp;CReport</oddHeader><oddFooter>&amp;CPage &amp;P</oddFooter>"
        "</headerFooter>",
        "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"16383\" man=\"1\"/>"
        "</rowBreaks>",
        "<legacyDrawing r:id=\"rId3\"/></worksheet>"}) {
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  }
  // The second sheet is the active one. That shows in two places which have to agree: tabSelected
  // here, missing from the first sheet's view above, and activeTab in the workbook part, which
  // counts from 0 and so is 1.
  const std::string& data = package.Part("xl/worksheets/sheet2.xml");
  for (const char* part : {"<sheetView tabSelected=\"1\" rightToLeft=\"1\" workbookViewId=\"0\">"
                           "<selection activeCell=\"B2\" sqref=\"B2\"/></sheetView>",
                           "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"/>",
                           "<c r=\"B2\"><v>-2.5</v></c>"}) {
    EXPECT_NE(data.find(part), std::string::npos) << part << "\n" << data;
  }
  EXPECT_NE(package.Part("xl/workbook.xml")
                .find("<workbookView xWindow=\"150\" yWindow=\"150\" windowWidth=\"20000\" "
                      "windowHeight=\"20000\" firstSheet=\"0\" activeTab=\"1\"/>"),
            std::string::npos);
}

TEST(XLSXWorksheet, InternalLinksStayInTheSheet) {
  OneCell one;
  one.cell->SetData("go");
  // The leading # marks a place inside the workbook: what follows it goes into the location
  // attribute, and no relationship is needed.
  one.cell->SetHRef("#'Other sheet'!A1");
  const TKPackage package = SavedPackage(one.workbook);
  EXPECT_NE(
      package.Part(kSheet).find("<hyperlink ref=\"B2\" location=\"&apos;Other sheet&apos;!A1\"/>"),
      std::string::npos);
  // With no outside link and no comment the sheet has nothing to relate to, so the part is absent
  // and not merely empty.
  EXPECT_EQ(package.parts.count("xl/worksheets/_rels/sheet1.xml.rels"), 0u);
}

TEST(XLSXWorksheet, CommentsWithAuthorsAndTheirDrawing) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  TKSheet& report = *workbook.Sheets().Sheet(0);
  // This is C2. The feature workbook has a comment in A4 already, so the sheet now has two, and C2
  // comes first because comments are written row by row.
  TKCell& second = *report.Cell(2, 1);
  // Comments are marked-up text as cells are: tags become runs, references characters.
  second.SetComment("<B>Hidden</B> note &amp; <I>more</I>");
  // The same author as in A4, which leaves one entry in the list of authors and authorId 0 for
  // both comments.
  second.SetCommentAuthor("Anna");
  second.SetShowComment(true);
  // Text without ShowComment is no comment.
  report.Cell(3, 1)->SetComment("not shown");
  const TKPackage package = SavedPackage(workbook);
  // Runs in the default style's font; an empty one first, since LibreOffice shows the
  // first run in the note box's font.
  const std::string kBlack = "<color rgb=\"FF000000\"/><sz val=\"10\"/>";
  const std::string kPlain = "<rFont val=\"default\"/>" + kBlack;
  // Compared whole, so the text of D2, which lacks ShowComment, cannot slip in anywhere. C2 has
  // tags and is written as runs with the empty one in front; A4 has none and stays a single text,
  // its line break preserved.
  EXPECT_EQ(package.Part("xl/comments1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<authors><author>Anna</author></authors><commentList>"
            "<comment ref=\"C2\" authorId=\"0\"><text>"
            "<r><rPr>" +
                kPlain +
                "</rPr><t></t></r>"
                "<r><rPr><rFont val=\"default\"/><b/>" +
                kBlack +
                "</rPr><t>Hidden</t></r>"
                "<r><rPr>" +
                kPlain +
                "</rPr><t xml:space=\"preserve\"> note &amp; </t></r>"
                "<r><rPr><rFont val=\"default\"/><i/>" +
                kBlack +
                "</rPr><t>more</t></r>"
                "</text></comment>"
                "<comment ref=\"A4\" authorId=\"0\"><text><t xml:space=\"preserve\">Check this\n"
                "please</t></text></comment></commentList></comments>\r\n");
  const std::string& drawing = package.Part("xl/drawings/vmlDrawing1.vml");
  EXPECT_EQ(WellFormednessError(drawing), "");
  const std::size_t hidden = drawing.find("visibility:hidden");
  const std::size_t visible = drawing.find("visibility:visible");
  // Both positions are asserted before they are compared: npos is the largest value, so without
  // this a missing visible note would pass the comparison.
  ASSERT_NE(hidden, std::string::npos);
  ASSERT_NE(visible, std::string::npos);
  EXPECT_LT(hidden, visible);
  // Rows and columns count from 0 here, so 3 and 0 mean A4, 1 and 2 mean C2. A4's note stays open
  // and has the Visible element; C2's must end without it.
  EXPECT_NE(drawing.find("<x:Row>3</x:Row><x:Column>0</x:Column><x:Visible/>"), std::string::npos);
  EXPECT_NE(drawing.find("<x:Row>1</x:Row><x:Column>2</x:Column></x:ClientData>"),
            std::string::npos);
}

// A note box fits its text: about 0.55 em a character (a whole em for wide ones), 1.25 em a
// line, 10 and 5 pixels of margin, at most 320 pixels wide (longer lines wrap). It stands
// 15 pixels right of its cell, its top 7 pixels above the cell's (Excel's place), or left of
// the cell where the grid ends. Default sizes: columns 64 pixels, rows 17.
TEST(XLSXWorksheet, NoteBoxesFitTheirTextBesideTheirCell) {
  // Worked for Short in A1, at 96 pixels an inch: 10 pt are 13.33 pixels, so five characters take
  // 5 * 0.55 * 13.33 = 36.7, with margins 56.7, rounded up to 57 (42.75 pt). One line with its
  // margins is 26.7, rounded up to 27 (20.25 pt). The left edge is 64 + 15 = 79 (59.25 pt). Seven
  // pixels above row 1 would lie off the sheet, so the top is at 2 pixels.
  const struct {
    int32_t column;
    int32_t row;
    // In the mixed text Big at 20 pt takes 44 pixels and the rest 36.7, which makes the box 101
    // wide; the larger size sets the line height. The long text has 300 pixels between the
    // margins, about 40 characters a line, so it needs three lines: 3 * 16.7 + 10 = 60 pixels, or
    // 45 pt.
    const char* text;
    const char* style;
    // Column, offset, row and offset of the top left corner, then of the bottom right one. For
    // Short the right edge is 79 + 57 = 136, which is 8 pixels into column 2. In the last column
    // the box ends 15 pixels before the cell: 16383 * 64 - 15 - 101 = 1048396, which is 12 pixels
    // into column 16381.
    const char* anchor;
  } cases[] = {
      {0, 0, "Short", "margin-left:59.25pt;margin-top:1.5pt;width:42.75pt;height:20.25pt",
       "1, 15, 0, 2, 2, 8, 1, 12"},
      {2, 5, "A longer first line\nand a second",
       "margin-left:155.25pt;margin-top:58.5pt;width:120pt;height:33pt",
       "3, 15, 4, 10, 5, 47, 7, 3"},
      {1, 2, "<Font Size=\"20\">Big</Font> text",
       "margin-left:107.25pt;margin-top:20.25pt;width:75.75pt;height:33pt",
       "2, 15, 1, 10, 3, 52, 4, 3"},
      {3, 1, "This line is long enough that it has to wrap inside the widest box the writer draws",
       "margin-left:203.25pt;margin-top:7.5pt;width:240pt;height:45pt",
       "4, 15, 0, 10, 9, 15, 4, 2"},
      {16383, 1, "Last column",
       "margin-left:786297pt;margin-top:7.5pt;width:75.75pt;height:20.25pt",
       "16381, 12, 0, 10, 16382, 49, 2, 3"},
  };
  for (const auto& c : cases) {
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    // The grid ends at the commented cell, yet most anchors reach past it: columns and rows beyond
    // the grid count with their default sizes.
    sheet.SetColumnCount(c.column + 1);
    sheet.SetRowCount(c.row + 1);
    sheet.Cell(c.column, c.row)->SetComment(c.text);
    sheet.Cell(c.column, c.row)->SetShowComment(true);
    const std::string drawing = SavedPackage(workbook).Part("xl/drawings/vmlDrawing1.vml");
    EXPECT_NE(drawing.find(std::string("style=\"position:absolute;") + c.style + ";z-index:1;"),
              std::string::npos)
        << c.text << "\n"
        << drawing;
    EXPECT_NE(drawing.find(std::string("<x:Anchor>") + c.anchor + "</x:Anchor>"), std::string::npos)
        << c.text << "\n"
        << drawing;
  }
  // Hidden columns and rows take no room; sized ones their own.
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(3);
  sheet.SetRowCount(3);
  // The sizes are in points, so 30 is 40 pixels. The box still starts at 79, but B has no width,
  // so that is 15 pixels into C. It ends at 136, and C ends at 64 + 40 = 104, hence 32 into column
  // 3. Row 3 of the sheet starts 40 pixels down and the box 7 higher, at 33, or 24.75 pt.
  sheet.Columns(1)->SetHidden(true);
  sheet.Columns(2)->SetWidth(30);
  sheet.Rows(0)->SetHidden(true);
  sheet.Rows(1)->SetHeight(30);
  sheet.Cell(0, 2)->SetComment("Short");
  sheet.Cell(0, 2)->SetShowComment(true);
  const std::string drawing = SavedPackage(workbook).Part("xl/drawings/vmlDrawing1.vml");
  EXPECT_NE(drawing.find("margin-left:59.25pt;margin-top:24.75pt;"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("<x:Anchor>2, 15, 1, 33, 3, 32, 3, 3</x:Anchor>"), std::string::npos)
      << drawing;
}

TEST(XLSXNames, SheetNamesTheFormatAccepts) {
  // Refused characters become underscores, apostrophes at the ends are removed, and a name left
  // empty is called list. Clashes ignore case, so A_B after a_b and a_b(1) becomes A_B(2). The
  // suffix has to fit into the limit of 31 characters: the last pair is cut to the same 31, so the
  // second name is shortened to 28 and (1) brings it back to 31.
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  } cases[] = {
      {{"Report"}, {"Report"}},
      {{"a:b\\c/d?e*f[g]h"}, {"a_b_c_d_e_f_g_h"}},
      {{"'quoted'"}, {"quoted"}},
      {{"''"}, {"list"}},
      {{"A name longer than thirty-one characters"}, {"A name longer than thirty-one c"}},
      {{""}, {"list"}},
      {{"a/b", "a_b", "A_B"}, {"a_b", "a_b(1)", "A_B(2)"}},
      {{"Sheet with a very long name one", "Sheet with a very long name one!"},
       {"Sheet with a very long name one", "Sheet with a very long name (1)"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xlsx::ValidSheetNames(c.names), c.expected);
  // Cut at a character, not inside one: 40 two-byte letters become 31.
  std::string cyrillic;
  for (int i = 0; i < 40; ++i)
    cyrillic += "\xD0\x96";  // Ж
  // 31 letters of two bytes are 62 bytes. A limit counted in bytes would have cut through the
  // middle of the sixteenth letter.
  const std::string cut = xlsx::ValidSheetNames({cyrillic})[0];
  EXPECT_EQ(cut, cyrillic.substr(0, 62));
}

TEST(XLSXDates, SerialDaysOfISOTexts) {
  // The serials follow a calendar that has a 29 February 1900: the 28th is 59 and 1 March is 61,
  // so 60 belongs to no real date. A time adds its seconds over 86400: 09:05:03 is 9 * 3600 + 5 *
  // 60 + 3 = 32703. It may follow a T or a space, and a fraction is accepted after seconds but not
  // after minutes.
  const struct {
    const char* text;
    bool valid;
    double serial;
  } cases[] = {{"1900-01-01", true, 1},
               {"1900-02-28", true, 59},
               {"1900-03-01", true, 61},
               {"2011-03-14", true, 40616},
               {"2011-03-14T18:00", true, 40616.75},
               {"2011-03-14T09:05:03", true, 40616 + 32703.0 / 86400},
               {"2011-03-14T00:00:00.5", true, 40616 + 0.5 / 86400},
               {"2024-02-29", true, 45351},
               {"2023-02-29", false, 0},
               // Times of day: day 0, whichever of the two days before 1900 holds them.
               {"1899-12-30T14:30", true, 14.5 / 24},
               {"1899-12-31T06:00", true, 0.25},
               {"1899-12-30", true, 0},
               {"1899-12-29T06:00", false, 0},
               {"1800-01-01", false, 0},
               {"2011-13-01", false, 0},
               {"2011-03-14 09:05", true, 40616 + 32700.0 / 86400},
               {"2011-03-14T09:05.5", false, 0},
               {"2011-03-14T25:00", false, 0},
               {"14.03.2011", false, 0},
               {"", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at a value that no case expects, so a call that returns true without storing a serial
    // fails.
    double serial = -1;
    EXPECT_EQ(xlsx::DateSerial(c.text, serial), c.valid);
    if (c.valid) {
      EXPECT_DOUBLE_EQ(serial, c.serial);
    }
  }
}

}  // namespace
}  // namespace kelvane
