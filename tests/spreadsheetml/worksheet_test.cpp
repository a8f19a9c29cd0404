// The Worksheet element: small workbooks and the fragments their sheet must produce.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "smltest.h"

namespace kelvane {
namespace {

using test::Crlf;
using test::WorksheetText;

// Builds small workbooks in memory, turns one sheet into text with WorksheetText and searches that
// text for the XML it must hold. NewSheet comes first in a build step: it gives the workbook
// exactly one sheet of the wanted size and returns a reference into that workbook, which must
// therefore outlive it. Most checks are rows of three tables of WorksheetCase, run by the one
// WorksheetTest body; markup in cell text has a table and body of its own. The plain tests after
// them cover the sheet name, typed values, date styles, tab colours and merged areas, and one of
// them also saves the whole document.
TKSheet& NewSheet(TKelvane& workbook, int32_t columns, int32_t rows) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(columns);
  sheet.SetRowCount(rows);
  return sheet;
}

// One row of a table. The name becomes part of the test's name in GoogleTest, so it must be unique
// within its table and hold only letters and digits.
struct WorksheetCase {
  const char* name;
  // Runs on a fresh workbook for each case, so a case must set up whatever it relies on, including
  // the style count.
  std::function<void(TKelvane&)> build;
  // The lines must follow each other without a gap. A raw string that opens with a line break also
  // pins the indentation of its first line, since the break and the spaces are part of the search.
  std::string fragment;             // must appear, with "\n" meaning CR LF
  // Searched as they stand, without the CR LF conversion, so each should be a piece of a single
  // line: a string with "\n" in it would not match a CR LF and the check would pass for nothing.
  std::vector<std::string> absent;  // must not appear
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WorksheetCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WorksheetCase& c, std::ostream* os) {
  *os << c.name;
}

class WorksheetTest : public testing::TestWithParam<WorksheetCase> {};

// The fragment may stand anywhere in the sheet's text, so a case shows only the part it is about;
// what must be missing elsewhere has to be listed in absent.
TEST_P(WorksheetTest, WritesFragment) {
  const WorksheetCase& c = GetParam();
  TKelvane workbook;
  c.build(workbook);
  const std::string text = WorksheetText(workbook);
  EXPECT_NE(text.find(Crlf(c.fragment)), std::string::npos) << text;
  for (const std::string& absent : c.absent)
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
}

// What follows the table when no option is set. The margins are millimetres divided by 25.4 and
// rounded to 15 decimals: 25 gives 0.984251968503937 and 20 gives 0.78740157480315. As the closing
// Worksheet tag comes straight after the options, a match also proves that no page breaks were
// written. It must stay above kTableCases, whose initializer reads it: objects in one source file
// are initialized in order.
const std::string kDefaultOptions = R"(
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <PageSetup>
    <PageMargins x:Bottom="0.984251968503937" x:Left="0.78740157480315" x:Right="0.78740157480315" x:Top="0.984251968503937"/>
   </PageSetup>
   <Print>
    <ValidPrinterInfo/>
    <PaperSizeIndex>9</PaperSizeIndex>
    <HorizontalResolution>600</HorizontalResolution>
    <VerticalResolution>600</VerticalResolution>
   </Print>
  </WorksheetOptions>
 </Worksheet>)";

// Columns, rows and merged areas. Empty cells are skipped except in the last column, which gets a
// start and an end tag on separate lines. ss:Index counts from one and appears on a cell or column
// when something before it was skipped. Sizes are compared at hundredths: a width of 48.004 equals
// the default 48, and a height of 12.754 equals 12.75, so neither is written.
const WorksheetCase kTableCases[] = {
    {"EmptySheet",
     [](TKelvane& w) { NewSheet(w, 0, 0); },
     R"(
 <Worksheet ss:Name="S">
  <Table ss:ExpandedColumnCount="0" ss:ExpandedRowCount="0" x:FullRows="1" x:FullColumns="1">
  </Table>)" +
         kDefaultOptions,
     {"<Column", "<Row", "<PageBreaks", "<Layout", "<Panes", "<Selected"}},
    {"EmptyCellsWriteOnlyTheLastColumn",
     [](TKelvane& w) { NewSheet(w, 3, 3); },
     R"(
  <Table ss:ExpandedColumnCount="3" ss:ExpandedRowCount="3" x:FullRows="1" x:FullColumns="1">
   <Row ss:Index="1">
    <Cell ss:Index="3">
    </Cell>
   </Row>
   <Row ss:Index="2">
    <Cell ss:Index="3">
    </Cell>
   </Row>
   <Row ss:Index="3">
    <Cell ss:Index="3">
    </Cell>
   </Row>
  </Table>)",
     {"<Column", "ss:Data"}},
    {"ColumnIndexAfterSkippedColumn",
     [](TKelvane& w) {
       // With no rows the table holds nothing but its columns. Column 1 keeps its defaults and is
       // left out, so the next one written, index 2, needs ss:Index="3".
       TKSheet& s = NewSheet(w, 3, 0);
       s.Columns(0)->SetWidth(60);
       s.Columns(2)->SetWidth(60.25);
     },
     R"(x:FullColumns="1">
   <Column ss:Width="60"/>
   <Column ss:Index="3" ss:Width="60.25"/>
  </Table>)",
     {}},
    {"ColumnAttributesInOrder",
     [](TKelvane& w) {
       // Two styles make 0 and 1 the valid indexes. Index 0 is written as s20, so the 1 set below
       // comes out as s21.
       w.Styles().SetCount(2);
       TKSheet& s = NewSheet(w, 2, 0);
       s.Columns(0)->SetWidth(48.5);
       s.Columns(0)->SetStyleID(1);
       s.Columns(0)->SetAutoFit(false);
       s.Columns(0)->SetHidden(true);
       s.Columns(1)->SetStyleID(2);  // no such style: nothing to write
     },
     R"(
   <Column ss:Width="48.5" ss:StyleID="s21" ss:AutoFitWidth="0" ss:Hidden="1"/>
  </Table>)",
     {"s22"}},
    {"WidthEqualAtHundredthsIsDefault",
     [](TKelvane& w) { NewSheet(w, 1, 0).Columns(0)->SetWidth(48.004); },
     "x:FullColumns=\"1\">\n  </Table>",
     {"<Column"}},
    {"TableDefaultsDifferingFromBuiltIn",
     [](TKelvane& w) {
       // The column keeps its own width of 48. That normally goes unwritten, but here it differs
       // from the table's default of 50.5, so a Column element has to state it.
       TKSheet& s = NewSheet(w, 1, 0);
       s.SetDefaultColumnWidth(50.5);
       s.SetDefaultRowHeight(15);
     },
     R"(
  <Table ss:ExpandedColumnCount="1" ss:ExpandedRowCount="0" ss:DefaultColumnWidth="50.5" ss:DefaultRowHeight="15" x:FullRows="1" x:FullColumns="1">
   <Column ss:Width="48"/>
  </Table>)",
     {}},
    {"RowOpenedEarlyCarriesItsAttributes",
     [](TKelvane& w) {
       // Needed for the row's style index 0 to be valid; with no styles the reference would be
       // dropped.
       w.Styles().SetCount(1);
       TKSheet& s = NewSheet(w, 2, 1);
       // The comparison with the default works in hundredths, yet the value is written in full:
       // 20.125 keeps its third decimal.
       s.Rows(0)->SetHeight(20.125);
       s.Rows(0)->SetStyleID(0);
       s.Rows(0)->SetAutoFit(false);
       s.Rows(0)->SetHidden(true);
     },
     R"(
   <Row ss:Index="1" ss:Height="20.125" ss:StyleID="s20" ss:AutoFitHeight="0" ss:Hidden="1">
    <Cell ss:Index="2">
    </Cell>
   </Row>)",
     {}},
    {"RowHeightEqualAtHundredthsIsDefault",
     [](TKelvane& w) { NewSheet(w, 1, 1).Rows(0)->SetHeight(12.754); },
     "\n   <Row ss:Index=\"1\">\n    <Cell>\n    </Cell>\n   </Row>",
     {"ss:Height"}},
    {"MergedAreaInsideTheRow",
     [](TKelvane& w) {
       // The last column, 4, lies outside the area, so both rows have a cell to write after it.
       TKSheet& s = NewSheet(w, 5, 2);
       // The arguments are left, top, right and bottom, with both ends included. Columns 1 to 3
       // give MergeAcross 3 - 1 = 2, and rows 0 to 1 give MergeDown 1 - 0 = 1.
       s.MergeCells().AddRectXY(1, 0, 3, 1);
       s.Cell(1, 0)->SetData("m");
       // Covered by the area but not its top left cell, so its text must not reach the file.
       s.Cell(2, 0)->SetData("hidden");
       s.Cell(4, 0)->SetData("a");
       s.Cell(4, 1)->SetData("b");
     },
     R"(
   <Row ss:Index="1">
    <Cell ss:Index="2" ss:MergeAcross="2" ss:MergeDown="1">
     <ss:Data ss:Type="String">m</ss:Data>
    </Cell>
    <Cell ss:Index="5">
     <ss:Data ss:Type="String">a</ss:Data>
    </Cell>
   </Row>
   <Row ss:Index="2">
    <Cell ss:Index="5">
     <ss:Data ss:Type="String">b</ss:Data>
    </Cell>
   </Row>)",
     {"hidden"}},
    {"MergedAreaReachingTheLastColumn",
     [](TKelvane& w) {
       // The area takes in the last column of rows 0 and 1, so row 1 has no cell left and its Row
       // element is missing altogether. The next row must then say ss:Index="3". The merged cell
       // itself starts in column 0, not the last one, and so closes in a single tag.
       TKSheet& s = NewSheet(w, 3, 3);
       s.MergeCells().AddRectXY(0, 0, 2, 1);
     },
     R"(
  <Table ss:ExpandedColumnCount="3" ss:ExpandedRowCount="3" x:FullRows="1" x:FullColumns="1">
   <Row ss:Index="1">
    <Cell ss:MergeAcross="2" ss:MergeDown="1"/>
   </Row>
   <Row ss:Index="3">
    <Cell ss:Index="3">
    </Cell>
   </Row>
  </Table>)",
     {"ss:Index=\"2\""}},
    {"MergeDownOnly",
     [](TKelvane& w) { NewSheet(w, 2, 2).MergeCells().AddRectXY(1, 0, 1, 1); },
     R"(
   <Row ss:Index="1">
    <Cell ss:Index="2" ss:MergeDown="1">
    </Cell>
   </Row>
  </Table>)",
     {"MergeAcross"}},
};

// The prefix keeps this table's tests apart from the other two tables that run the same suite. The
// last argument names each test after its case instead of its position.
INSTANTIATE_TEST_SUITE_P(Table, WorksheetTest, testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What one cell may carry: formula, link, style, typed data and comment. Several sheets are a
// column wider than the case needs, so that the cell under test is not the last one, which is
// written even when empty.
const WorksheetCase kCellCases[] = {
    {"FormulaWithEmptyData",
     [](TKelvane& w) {
       TKSheet& s = NewSheet(w, 2, 1);
       s.Cell(0, 0)->SetFormula("=R1C2*2");
       // The formula alone brings out a Data element. Its text is empty, but the type set here
       // still shows in ss:Type.
       s.Cell(0, 0)->SetCellType(KLNumber);
     },
     R"(
    <Cell ss:Formula="=R1C2*2">
     <ss:Data ss:Type="Number"></ss:Data>
    </Cell>)",
     {}},
    {"AttributesEscapedByTheWriter",
     [](TKelvane& w) {
       TKSheet& s = NewSheet(w, 1, 1);
       s.Cell(0, 0)->SetFormula("=IF(RC[1]<2,\"a&b\",'x')");
       s.Cell(0, 0)->SetHRef("http://example.org/?a=1&b=<2>");
       // The line break has to become &#10;, because an XML parser turns a bare one inside an
       // attribute into a space.
       s.Cell(0, 0)->SetHRefScreenTip("say \"hi\"\nnow");
     },
     "<Cell ss:Formula=\"=IF(RC[1]&lt;2,&quot;a&amp;b&quot;,&apos;x&apos;)\" "
     "ss:HRef=\"http://example.org/?a=1&amp;b=&lt;2&gt;\" "
     "x:HRefScreenTip=\"say &quot;hi&quot;&#10;now\">",
     {}},
    {"ScreenTipOnlyWithHyperlink",
     [](TKelvane& w) { NewSheet(w, 2, 1).Cell(0, 0)->SetHRefScreenTip("tip"); },
     "\n   <Row ss:Index=\"1\">\n    <Cell ss:Index=\"2\">",
     {"tip", "HRef"}},
    {"StyleReferences",
     [](TKelvane& w) {
       // Valid indexes are 0 and 1. Cells 1 and 2 below refer to no style and so count as empty,
       // which is why cell 3 is written with ss:Index="4". Cell 4 follows it directly and needs no
       // index.
       w.Styles().SetCount(2);
       TKSheet& s = NewSheet(w, 5, 1);
       s.Cell(0, 0)->SetCellStyle(0);
       s.Cell(1, 0)->SetCellStyle(2);  // equal to Count: invalid
       s.Cell(2, 0)->SetCellStyle(-1);
       s.Cell(3, 0)->SetCellStyle(1);
     },
     R"(
    <Cell ss:StyleID="s20"/>
    <Cell ss:Index="4" ss:StyleID="s21"/>
    <Cell>
    </Cell>)",
     {"s22"}},
    {"CellTypesInTheFormatsNotation",
     [](TKelvane& w) {
       TKSheet& s = NewSheet(w, 5, 1);
       // Paired by position with the data below. The decimal comma becomes a point, the time gains
       // milliseconds and a date style, and TRUE becomes 1, while the string keeps its leading
       // zeros.
       const TKCellType types[] = {KLNumber, KLDateTime, KLBoolean, KLString, KLError};
       const char* data[] = {"1,5", "2011-03-05T14:07:09", "TRUE", "00123", "#N/A"};
       for (int32_t c = 0; c < 5; ++c) {
         s.Cell(c, 0)->SetCellType(types[c]);
         s.Cell(c, 0)->SetData(data[c]);
       }
     },
     R"(
    <Cell>
     <ss:Data ss:Type="Number">1.5</ss:Data>
    </Cell>
    <Cell ss:StyleID="sDateTime">
     <ss:Data ss:Type="DateTime">2011-03-05T14:07:09.000</ss:Data>
    </Cell>
    <Cell>
     <ss:Data ss:Type="Boolean">1</ss:Data>
    </Cell>
    <Cell>
     <ss:Data ss:Type="String">00123</ss:Data>
    </Cell>
    <Cell>
     <ss:Data ss:Type="Error">#N/A</ss:Data>
    </Cell>)",
     {}},
    {"HiddenCommentNotWritten",
     [](TKelvane& w) {
       // Nothing calls SetShowComment, so the comment and its author are ignored and the cell is
       // skipped as empty. The first Cell element is then the one in column 2.
       TKSheet& s = NewSheet(w, 2, 1);
       s.Cell(0, 0)->SetComment("secret");
       s.Cell(0, 0)->SetCommentAuthor("Ann");
     },
     "<Row ss:Index=\"1\">\n    <Cell ss:Index=\"2\">\n    </Cell>",
     {"secret", "Comment", "Ann"}},
    {"CommentWithAuthorAndAlwaysShown",
     [](TKelvane& w) {
       TKSheet& s = NewSheet(w, 2, 1);
       s.Cell(0, 0)->SetComment("note & more");
       s.Cell(0, 0)->SetCommentAuthor("Ann \"A\"");
       // This switch decides whether the comment is written at all; the one below only adds
       // ss:ShowAlways to it.
       s.Cell(0, 0)->SetShowComment(true);
       s.Cell(0, 0)->SetAlwaysShowComment(true);
     },
     R"(
    <Cell>
     <Comment ss:Author="Ann &quot;A&quot;" ss:ShowAlways="1">
      <ss:Data>note &amp; more</ss:Data>
     </Comment>
    </Cell>
    <Cell>
    </Cell>)",
     {}},
    {"DataThenCommentWithMarkup",
     [](TKelvane& w) {
       // Data comes before the comment. The paired tag in the comment is kept as markup, so that
       // Data element names the HTML namespace, and unlike the cell's own it has no ss:Type.
       TKSheet& s = NewSheet(w, 1, 1);
       s.Cell(0, 0)->SetData("v");
       s.Cell(0, 0)->SetComment("<B>n</B>");
       s.Cell(0, 0)->SetShowComment(true);
     },
     R"(
    <Cell>
     <ss:Data ss:Type="String">v</ss:Data>
     <Comment>
      <ss:Data xmlns="http://www.w3.org/TR/REC-html40"><B>n</B></ss:Data>
     </Comment>
    </Cell>)",
     {}},
    {"EmptyCommentStillWritten",
     [](TKelvane& w) {
       // Showing a comment is enough to make a cell count as filled, even with no comment text.
       TKSheet& s = NewSheet(w, 2, 1);
       s.Cell(0, 0)->SetShowComment(true);
     },
     "\n    <Cell>\n     <Comment>\n      <ss:Data></ss:Data>\n     </Comment>\n    </Cell>",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cells, WorksheetTest, testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Cell texts with markup: what ss:Data holds and whether it names the HTML namespace.
struct MarkupCase {
  // The text as given to SetData, before any escaping.
  const char* data;
  const char* text;
  // True when at least one pair of tags survives as markup; the element then has to declare the
  // HTML namespace.
  bool html;
};

class MarkupInCellTest : public testing::TestWithParam<MarkupCase> {};

// The expected element is compared without the CR LF conversion, because line breaks inside the
// data are part of what is tested.
TEST_P(MarkupInCellTest, DataElement) {
  const MarkupCase& c = GetParam();
  TKelvane workbook;
  NewSheet(workbook, 1, 1).Cell(0, 0)->SetData(c.data);
  const std::string expected = std::string("<ss:Data ss:Type=\"String\"") +
                               (c.html ? " xmlns=\"http://www.w3.org/TR/REC-html40\">" : ">") +
                               c.text + "</ss:Data>";
  EXPECT_NE(WorksheetText(workbook).find(expected), std::string::npos) << expected << "\n"
                                                                       << WorksheetText(workbook);
}

// A tag stays markup only with a matching end tag, compared with regard to case: <b>x</B> is
// escaped whole. In "<B>x</I> <U>y</U>" just the U pair survives. Entities such as &amp; are kept,
// but &nbsp; is escaped again. CR LF and LF become &#10;, a lone CR and a tab stay, and other
// control characters are dropped. The "\x01" literal is split because a hex escape would swallow
// the following b. Tests are named by position, so a case added in the middle renames those after
// it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MarkupInCellTest,
    testing::Values(
        MarkupCase{"plain", "plain", false},
        MarkupCase{"a<B>b</B> & <I>c", "a<B>b</B> &amp; &lt;I&gt;c", true},
        MarkupCase{"<B>x<I>y</I>z</B>", "<B>x<I>y</I>z</B>", true},
        MarkupCase{"1<2", "1&lt;2", false},
        MarkupCase{"<B>x</I> <U>y</U>", "&lt;B&gt;x&lt;/I&gt; <U>y</U>", true},
        MarkupCase{"<Font html:Color='#FF0000' face='Times New Roman'>red</Font>",
                   "<Font html:Color='#FF0000' face='Times New Roman'>red</Font>", true},
        MarkupCase{"<br/> and <a x=1>", "&lt;br/&gt; and &lt;a x=1&gt;", false},
        MarkupCase{"line1\r\nline2\nline3\rend", "line1&#10;line2&#10;line3\rend", false},
        MarkupCase{"\"q\" 'a' >", "&quot;q&quot; &apos;a&apos; &gt;", false},
        MarkupCase{"&amp; &lt; R&D", "&amp; &lt; R&amp;D", false},
        MarkupCase{"R&D; next &nbsp; &;", "R&amp;D; next &amp;nbsp; &amp;;", false},
        MarkupCase{"a\x01"
                   "b\x1F"
                   "c\td",
                   "abc\td", false},
        MarkupCase{"<>x</>", "&lt;&gt;x&lt;/&gt;", false},
        MarkupCase{"<B a='1\">x</B>", "&lt;B a=&apos;1&quot;&gt;x&lt;/B&gt;", false},
        MarkupCase{"<1B>x</1B>", "&lt;1B&gt;x&lt;/1B&gt;", false},
        MarkupCase{"<b>x</B>", "&lt;b&gt;x&lt;/B&gt;", false},
        MarkupCase{"x<B>y", "x&lt;B&gt;y", false}, MarkupCase{"x<y z", "x&lt;y z", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// What lies outside the table: attributes of the Worksheet element, page setup, print settings,
// the active cell, tab colour and page breaks. Most sheets here have no cells, as the options do
// not depend on them.
const WorksheetCase kOptionCases[] = {
    {"WorksheetFlags",
     [](TKelvane& w) {
       TKSheet& s = NewSheet(w, 0, 0);
       s.SetProtected(true);
       s.SetRightToLeft(true);
     },
     "\n <Worksheet ss:Name=\"S\" ss:Protected=\"1\" ss:RightToLeft=\"1\">\n",
     {}},
    {"LayoutInOrder",
     [](TKelvane& w) {
       TKSheetOptions& o = NewSheet(w, 0, 0).SheetOptions();
       // Landscape is what differs from the default, so it is the value that makes the Layout
       // element name an orientation.
       o.SetPortraitOrientation(false);
       o.SetCenterHorizontal(true);
       o.SetCenterVertical(true);
       o.SetStartPageNumber(3);
     },
     R"(
   <PageSetup>
    <Layout x:Orientation="Landscape" x:CenterHorizontal="1" x:CenterVertical="1" x:StartPageNumber="3"/>
    <PageMargins )",
     {}},
    {"MarginsInInches",
     [](TKelvane& w) {
       // Margins are set in millimetres and written in inches to 15 decimals: 254 / 25.4 = 10, 10
       // / 25.4 = 0.393700787401575 and 1 / 25.4 = 0.039370078740157. A margin of 0 is written
       // too, not taken as unset.
       TKSheetOptions& o = NewSheet(w, 0, 0).SheetOptions();
       o.SetMarginBottom(0);
       o.SetMarginLeft(254);
       o.SetMarginRight(10);
       o.SetMarginTop(1);
     },
     "<PageMargins x:Bottom=\"0\" x:Left=\"10\" x:Right=\"0.393700787401575\" "
     "x:Top=\"0.039370078740157\"/>",
     {"<Layout"}},
    {"HeaderWithDefaultMarginFooterWithOwn",
     [](TKelvane& w) {
       TKSheetOptions& o = NewSheet(w, 0, 0).SheetOptions();
       o.SetHeaderData("&C page");
       o.SetFooterData("f");
       // Rounded to hundredths, unlike the page margins: 10 / 25.4 is written as 0.39. The header
       // keeps its default margin, so its x:Margin is left out.
       o.SetFooterMargin(10);
     },
     R"(/>
    <Header x:Data="&amp;C page"/>
    <Footer x:Margin="0.39" x:Data="f"/>
   </PageSetup>)",
     {}},
    {"MarginWithoutDataNotWritten",
     [](TKelvane& w) { NewSheet(w, 0, 0).SheetOptions().SetHeaderMargin(20); },
     "/>\n   </PageSetup>",
     {"<Header", "<Footer", "x:Margin"}},
    {"NoPaperSizeNoPrint",
     [](TKelvane& w) { NewSheet(w, 0, 0).SheetOptions().SetPaperSize(0); },
     "   </PageSetup>\n  </WorksheetOptions>",
     {"<Print"}},
    {"SelectedPanesAndTabColor",
     [](TKelvane& w) {
       TKSheet& s = NewSheet(w, 0, 0);
       s.SetSelected(true);
       // 255 is 0x0000FF, pure red with the red byte lowest, and it is written as palette index
       // 10, not as a colour value.
       s.SetTabColor(255);
       // Written unchanged as 4. The column stays at its default, so ActiveCol must be missing
       // while the pane is still written.
       s.SheetOptions().SetActiveRow(4);
     },
     R"(
   </Print>
   <Selected/>
   <Panes>
    <Pane>
     <Number>3</Number>
     <ActiveRow>4</ActiveRow>
    </Pane>
   </Panes>
   <TabColorIndex>10</TabColorIndex>
  </WorksheetOptions>)",
     {"ActiveCol"}},
    {"ActiveColumnOnly",
     [](TKelvane& w) { NewSheet(w, 0, 0).SheetOptions().SetActiveCol(2); },
     "<Number>3</Number>\n     <ActiveCol>2</ActiveCol>\n    </Pane>",
     {"ActiveRow"}},
    {"BreaksOnFirstColumnAndRowIgnored",
     [](TKelvane& w) {
       // A break belongs before its column or row, and nothing comes before index 0. With no other
       // break set, the whole PageBreaks element is left out.
       TKSheet& s = NewSheet(w, 2, 2);
       s.Columns(0)->SetPageBreak(true);
       s.Rows(0)->SetPageBreak(true);
     },
     "  </WorksheetOptions>\n </Worksheet>",
     {"Break"}},
    {"ColumnAndRowBreaks",
     [](TKelvane& w) {
       // Break positions are the model's zero-based indexes, so column 3 is written as 3, whereas
       // ss:Index would call it 4. Neighbouring breaks are not joined: each has its own element.
       TKSheet& s = NewSheet(w, 5, 4);
       s.Columns(3)->SetPageBreak(true);
       s.Columns(4)->SetPageBreak(true);
       s.Rows(2)->SetPageBreak(true);
     },
     R"(
  </WorksheetOptions>
  <PageBreaks xmlns="urn:schemas-microsoft-com:office:excel">
   <ColBreaks>
    <ColBreak>
     <Column>3</Column>
    </ColBreak>
    <ColBreak>
     <Column>4</Column>
    </ColBreak>
   </ColBreaks>
   <RowBreaks>
    <RowBreak>
     <Row>2</Row>
    </RowBreak>
   </RowBreaks>
  </PageBreaks>
 </Worksheet>)",
     {}},
    {"RowBreaksOnly",
     [](TKelvane& w) { NewSheet(w, 1, 4).Rows(3)->SetPageBreak(true); },
     R"(
  <PageBreaks xmlns="urn:schemas-microsoft-com:office:excel">
   <RowBreaks>
    <RowBreak>
     <Row>3</Row>
    </RowBreak>
   </RowBreaks>
  </PageBreaks>)",
     {"ColBreaks"}},
};

INSTANTIATE_TEST_SUITE_P(Options, WorksheetTest, testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorksheetNameTest, TakesTheArgumentEscaped) {
  TKelvane workbook;
  // A name that must lose to the argument passed below; it shows that the sheet's own name is not
  // used when one is given.
  NewSheet(workbook, 0, 0).SetName("own name");
  EXPECT_NE(WorksheetText(workbook, 0, "A&B <1>").find("<Worksheet ss:Name=\"A&amp;B &lt;1&gt;\">"),
            std::string::npos);
  // An empty argument is taken literally and does not fall back to the sheet's own name.
  EXPECT_NE(WorksheetText(workbook, 0, "").find("<Worksheet ss:Name=\"\">"), std::string::npos);
}

// Number, date-time and boolean values in the format's notation, whatever form Data has
// them in; what the format cannot read stays text.
TEST(WorksheetValueTest, ValuesInTheFormatsNotation) {
  // Spaces are dropped from numbers, but a second comma makes "1,5,6" text. A date alone takes
  // sDate, one with a time sDateTime, and fractions of a second come out as three digits.
  // Impossible dates, an hour of 24 and the year 1850 stay text and take no style. Booleans do not
  // fall back to text: "yes" is written as 0.
  struct Case {
    TKCellType type;
    const char* data;
    const char* data_element;  // the cell's ss:Data element
    const char* style;         // its ss:StyleID, or "" for none
  } cases[] = {
      {KLNumber, "1,5", R"(<ss:Data ss:Type="Number">1.5</ss:Data>)", ""},
      {KLNumber, " 2 500 ", R"(<ss:Data ss:Type="Number">2500</ss:Data>)", ""},
      {KLNumber, "1e308", R"(<ss:Data ss:Type="Number">1e+308</ss:Data>)", ""},
      {KLNumber, "-0", R"(<ss:Data ss:Type="Number">-0</ss:Data>)", ""},
      {KLNumber, "-12.75", R"(<ss:Data ss:Type="Number">-12.75</ss:Data>)", ""},
      {KLNumber, "1,5,6", R"(<ss:Data ss:Type="String">1,5,6</ss:Data>)", ""},
      {KLDateTime, "2026-03-09", R"(<ss:Data ss:Type="DateTime">2026-03-09T00:00:00.000</ss:Data>)",
       "sDate"},
      {KLDateTime, "2026-03-09T14:30",
       R"(<ss:Data ss:Type="DateTime">2026-03-09T14:30:00.000</ss:Data>)", "sDateTime"},
      {KLDateTime, "2026-03-09 14:30:05.25",
       R"(<ss:Data ss:Type="DateTime">2026-03-09T14:30:05.250</ss:Data>)", "sDateTime"},
      {KLDateTime, "2026-03-09T14:30:05.123456",
       R"(<ss:Data ss:Type="DateTime">2026-03-09T14:30:05.123</ss:Data>)", "sDateTime"},
      {KLDateTime, "1899-12-30T06:00",
       R"(<ss:Data ss:Type="DateTime">1899-12-30T06:00:00.000</ss:Data>)", "sDateTime"},
      {KLDateTime, "1850-01-01", R"(<ss:Data ss:Type="String">1850-01-01</ss:Data>)", ""},
      {KLDateTime, "2026-02-30", R"(<ss:Data ss:Type="String">2026-02-30</ss:Data>)", ""},
      {KLDateTime, "2026-03-09T24:00", R"(<ss:Data ss:Type="String">2026-03-09T24:00</ss:Data>)",
       ""},
      {KLDateTime, "9 March", R"(<ss:Data ss:Type="String">9 March</ss:Data>)", ""},
      {KLBoolean, "TRUE", R"(<ss:Data ss:Type="Boolean">1</ss:Data>)", ""},
      {KLBoolean, "true", R"(<ss:Data ss:Type="Boolean">1</ss:Data>)", ""},
      {KLBoolean, "-1", R"(<ss:Data ss:Type="Boolean">1</ss:Data>)", ""},
      {KLBoolean, "0", R"(<ss:Data ss:Type="Boolean">0</ss:Data>)", ""},
      {KLBoolean, "False", R"(<ss:Data ss:Type="Boolean">0</ss:Data>)", ""},
      {KLBoolean, "yes", R"(<ss:Data ss:Type="Boolean">0</ss:Data>)", ""},
  };
  for (const auto& c : cases) {
    // Adds the input to a failure message, as the loop's cases share the same lines of code.
    SCOPED_TRACE(c.data);
    TKelvane workbook;
    TKCell& cell = *NewSheet(workbook, 1, 1).Cell(0, 0);
    cell.SetCellType(c.type);
    cell.SetData(c.data);
    // Covers the start tag as well, so a style that should not be there fails the case too. The
    // cell is in column 0 and carries no ss:Index.
    const std::string start =
        *c.style ? std::string("<Cell ss:StyleID=\"") + c.style + "\">" : std::string("<Cell>");
    EXPECT_NE(WorksheetText(workbook).find(Crlf(start + "\n     " + c.data_element)),
              std::string::npos)
        << WorksheetText(workbook);
  }
}

// A date cell takes the copy of its style that shows the date, unless its own style shows
// one; the styles written for the workbook hold every such copy.
TEST(WorksheetValueTest, DateCellsOfStylesWithoutADateShowOne) {
  TKelvane workbook;
  // Style 0 gets a bold font but no date format, and style 1 a date format of its own, so only the
  // first needs a dated copy.
  workbook.Styles().SetCount(2);
  workbook.Styles().Items(0).Font().SetStyle(TFontStyles{fsBold});
  workbook.Styles().Items(1).SetNumberFormat("dd/mm/yyyy");
  TKSheet& sheet = NewSheet(workbook, 3, 1);
  for (int32_t c = 0; c < 3; ++c) {
    sheet.Cell(c, 0)->SetCellType(KLDateTime);
    sheet.Cell(c, 0)->SetData("2026-03-09");
  }
  sheet.Cell(0, 0)->SetCellStyle(0);
  sheet.Cell(1, 0)->SetCellStyle(1);
  sheet.Cell(2, 0)->SetCellStyle(7);  // no style of the table: the default style's copy
  const std::string text = WorksheetText(workbook);
  EXPECT_NE(text.find("<Cell ss:StyleID=\"s20Date\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<Cell ss:StyleID=\"s21\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<Cell ss:StyleID=\"sDate\">"), std::string::npos) << text;

  // The worksheet text only refers to styles. Their definitions stand elsewhere in the document,
  // so the whole workbook has to be saved to check them.
  TMemoryStream stream;
  // Zero means success. An ASSERT stops the test here, so the searches below do not run on a
  // failed save.
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &stream), 0);
  const std::string document(stream.Bytes());
  // The copy keeps the bold font of style 0 and adds only the date format.
  EXPECT_NE(document.find(Crlf(R"(
  <Style ss:ID="s20Date">
   <Font ss:FontName="default" x:CharSet="1" ss:Bold="1"/>
   <NumberFormat ss:Format="yyyy-mm-dd"/>
  </Style>)")),
            std::string::npos)
      << document;
  EXPECT_EQ(document.find("s21Date"), std::string::npos);  // s21 shows a date itself
  EXPECT_NE(document.find("<Style ss:ID=\"sDate\">"), std::string::npos);
}

// TabColorIndex is a palette index (8 to 63): a colour value there reads as another colour
// or none at all.
TEST(WorksheetTabColorTest, NearestPaletteIndex) {
  struct Case {
    // Red is the lowest byte, so 0x0066FF is the colour FF6600, and 0xFF0000 is blue, not red.
    TGraphicsColor color;  // 0x00BBGGRR
    int index;
  } cases[] = {
      {0x000000, 8},  {0xFFFFFF, 9},  {0x0000FF, 10},
      {0x00FF00, 11}, {0xFF0000, 12}, {0x000080, 16},  // 800000, also at 37: the first one
      {0x0066FF, 53},                                  // FF6600
      {0x0000F0, 10},                                  // near red
      {0x333333, 63}, {0x969696, 55},
  };
  // A colour outside the palette takes the nearest entry, as 0x0000F0 takes red's 10. When two
  // entries are equal, the lower index wins.
  for (const Case& c : cases) {
    TKelvane workbook;
    NewSheet(workbook, 0, 0).SetTabColor(c.color);
    const std::string text = WorksheetText(workbook, 0, "s");
    EXPECT_NE(text.find("<TabColorIndex>" + std::to_string(c.index) + "</TabColorIndex>"),
              std::string::npos)
        << std::hex << c.color << "\n"
        << text;
  }
}

// Cells visited in a long row with many areas: the merge lookups stay those of the list.
TEST(WorksheetMergeTest, ManyAreasLeaveOutExactlyTheCoveredCells) {
  TKelvane workbook;
  TKSheet& sheet = NewSheet(workbook, 30, 6);
  // Starts at columns 0, 3, 6 and so on to 27, which makes 10 areas. Each covers two columns of
  // rows 1 and 2 and leaves the third column free; the bound keeps the right edge inside the
  // sheet.
  for (int32_t c = 0; c + 1 < 30; c += 3)
    sheet.MergeCells().AddRectXY(c, 1, c + 1, 2);
  // Fills the covered cells as well, so a cell can be missing from the text only because of an
  // area, not because it is empty.
  for (int32_t c = 0; c < 30; ++c)
    for (int32_t r = 0; r < 6; ++r)
      sheet.Cell(c, r)->SetData("x");
  const std::string text = WorksheetText(workbook);
  std::size_t cells = 0;
  // Counts start tags only, since an end tag has a slash after its bracket and does not match.
  for (std::size_t at = text.find("<Cell"); at != std::string::npos;
       at = text.find("<Cell", at + 1))
    ++cells;
  // 10 areas of 4 cells each leave 3 cells of each out.
  EXPECT_EQ(cells, 30u * 6u - 10u * 3u);
  // Row index 2 is the lower row of the areas. Columns 0 and 1 are covered there, so its first
  // cell is the free column 2, written as ss:Index="3".
  EXPECT_NE(text.find(Crlf(R"(
   <Row ss:Index="3">
    <Cell ss:Index="3">)")),
            std::string::npos);
}

}  // namespace
}  // namespace kelvane
