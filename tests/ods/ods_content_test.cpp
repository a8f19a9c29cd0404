// content.xml: style numbering, tables, rows, cells, values, merged areas and texts.
#include <gtest/gtest.h>

#include <functional>

#include "ods_test_support.h"

namespace kelvane {
namespace {

using odstest::ContentOf;

// Line breaks with their indentation become "\n", so that a test can look at the element
// sequence without counting spaces (the golden files check the indentation).
std::string Flatten(const std::string& xml) {
  // A lone "\r" or "\n" passes through unchanged, and so do blanks that do not follow a line
  // break, so the text of a cell keeps its own spacing. At the last character compare sees one
  // character at most, which cannot equal "\r\n", so the test for a pair needs no bounds check.
  std::string out;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml.compare(i, 2, "\r\n") == 0) {
      out.push_back('\n');
      i += 2;
      // Only blanks directly after the break count as indentation. The loop stops one past them
      // and the --i below makes up for the ++i of the for loop, without which the next character
      // would be lost. For "\r\n  <a", i goes 0, 2, 4, back to 3, and the loop goes on with '<' at
      // 4.
      while (i < xml.size() && xml[i] == ' ')
        ++i;
      --i;
    } else {
      out.push_back(xml[i]);
    }
  }
  return out;
}

// The flattened body of the first table: its rows and cells, without the table tags.
std::string RowsOf(const std::string& xml) {
  const std::string flat = Flatten(xml);
  // Both searches work on flattened text, where a tag stands right after its "\n". The end marker
  // includes the '>' of the table tag, so a closing table-row tag does not match it. The first
  // match of each is taken, so rows of later sheets are left out.
  const std::size_t first = flat.find("\n<table:table-row");
  const std::size_t last = flat.find("\n</table:table>");
  // A document without rows gives an empty string. Otherwise the result begins with the "\n"
  // before the first row and stops ahead of the "\n" before the closing table tag, which is why
  // expected strings begin with "\n" and do not end with one.
  return first == std::string::npos ? "" : flat.substr(first, last - first);
}

// The names of the automatic styles whose names begin with prefix, in writing order.
std::vector<std::string> StyleNames(const std::string& xml, const std::string& prefix) {
  std::vector<std::string> names;
  // The name must directly follow the tag as its first attribute to be found. Searching for the
  // style:style element rather than for the name alone keeps the references from columns, rows and
  // cells out of the list, so a style used five times is still listed once.
  for (const std::string& name : odstest::ValuesBetween(xml, "<style:style style:name=\"", "\""))
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  return names;
}

// A one-row sheet holding one cell, returned with what the row holds.
std::string SingleCellRow(const std::function<void(TKelvane&, TKCell&)>& setUp) {
  // setUp gets the workbook as well as the cell, because the outcome often depends on the style
  // table or the default style. It runs after the sheet has its one column and one row, so the
  // cell it receives exists.
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(1);
  sheet.SetRowCount(1);
  setUp(workbook, *sheet.Cell(0, 0));
  const std::string rows = RowsOf(ContentOf(workbook));
  // The first '>' ends the opening row tag whatever attributes that tag has, so the row's style
  // name does not show in the result. A row holding one empty cell comes back as
  // "\n<table:table-cell/>". If there are no rows, open is npos, open + 1 wraps to 0 and the
  // result is empty.
  const std::size_t open = rows.find('>');
  return rows.substr(open + 1, rows.rfind("\n</table:table-row>") - open - 1);
}

// A table needs a column and a row with a cell, so an empty sheet gets one of each.
TEST(ODSContent, EmptySheetIsOneEmptyCellAndOnlyItsTableStyle) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  // Protection of the sheet is written on the table element. The sheet gets no column and no row,
  // so no co or ro style may appear in the expected text, and the one column, row and cell there
  // have no attributes.
  workbook.Sheets().Sheet(0)->SetProtected(true);
  // The sheet name comes from the third argument, and its ampersand must arrive as &amp; in the
  // attribute. The text is compared unflattened here, so this test also fixes the indentation and
  // the line ends.
  const std::string xml = ContentOf(workbook, {}, {"A&B"});
  const std::string tail =
      "\r\n <office:automatic-styles>"
      "\r\n  <style:style style:name=\"ta1\" style:family=\"table\""
      " style:master-page-name=\"Page1\">"
      "\r\n   <style:table-properties table:display=\"true\" style:writing-mode=\"lr-tb\"/>"
      "\r\n  </style:style>"
      "\r\n </office:automatic-styles>"
      "\r\n <office:body>\r\n  <office:spreadsheet>"
      "\r\n   <table:table table:name=\"A&amp;B\" table:style-name=\"ta1\""
      " table:protected=\"true\">"
      "\r\n    <table:table-column/>\r\n    <table:table-row>\r\n     <table:table-cell/>"
      "\r\n    </table:table-row>"
      "\r\n   </table:table></office:spreadsheet>\r\n </office:body>"
      "\r\n</office:document-content>\r\n";
  // The sizes are unsigned: with a shorter document the subtraction below would wrap to a huge
  // position and substr would throw. ASSERT rather than EXPECT ends the test before that.
  ASSERT_GE(xml.size(), tail.size());
  EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);
}

// Positions count through all sheets, and a column takes the number of the first column equal to
// it, so numbers can have gaps. With widths 48, 100 on one sheet and 100, 48, 60 on the next, the
// positions are 0 to 4: the third column equals position 1, the fourth position 0, and 60 is new
// at 4, giving co0, co1, co1, co0, co4.
TEST(ODSContent, ColumnStyleNumberIsThePositionOfTheFirstEqualColumnOverAllSheets) {
  struct Column {
    // Fractional, because one case sets 48 beside 48.1 and expects both to count as the same
    // width.
    double width;
    bool pageBreak;
  };
  // The two lists differ on purpose: used has one name for each column, repeats included, while
  // written has each style once, in order of first use.
  struct Case {
    const char* name;
    std::vector<std::vector<Column>> sheets;
    std::vector<std::string> used;     // table:table-column style names, all sheets in order
    std::vector<std::string> written;  // style:style names of the column styles
  } cases[] = {
      {"three equal and a wider one",
       {{{48, false}, {48, false}, {48, false}, {100, false}}},
       {"co0", "co0", "co0", "co3"},
       {"co0", "co3"}},
      {"two sheets of three equal columns",
       {{{48, false}, {48, false}, {48, false}}, {{48, false}, {48, false}, {48, false}}},
       {"co0", "co0", "co0", "co0", "co0", "co0"},
       {"co0"}},
      {"numbers run on over the sheets",
       {{{48, false}, {100, false}}, {{100, false}, {48, false}, {60, false}}},
       {"co0", "co1", "co1", "co0", "co4"},
       {"co0", "co1", "co4"}},
      {"a page break makes a column different",
       {{{48, false}, {48, true}, {48, true}, {48, false}}},
       {"co0", "co1", "co1", "co0"},
       {"co0", "co1"}},
      {"equal pixel width shares the first column's style",
       {{{48, false}, {48.1, false}}},
       {"co0", "co0"},
       {"co0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKelvane workbook;
    workbook.Sheets().SetCount(static_cast<int32_t>(c.sheets.size()));
    for (std::size_t s = 0; s < c.sheets.size(); ++s) {
      TKSheet& sheet = *workbook.Sheets().Sheet(static_cast<int32_t>(s));
      // The count has to be set before the loop reaches for the columns by index. No rows are
      // needed, since the column elements are written without them.
      sheet.SetColumnCount(static_cast<int32_t>(c.sheets[s].size()));
      for (std::size_t j = 0; j < c.sheets[s].size(); ++j) {
        sheet.Columns(static_cast<int32_t>(j))->SetWidth(c.sheets[s][j].width);
        sheet.Columns(static_cast<int32_t>(j))->SetPageBreak(c.sheets[s][j].pageBreak);
      }
    }
    const std::string xml = ContentOf(workbook);
    // One export serves both checks, so the references and the style definitions are known to
    // agree within the same document. A column written without a style name would be missing from
    // the list and make it too short.
    EXPECT_EQ(odstest::ValuesBetween(xml, "<table:table-column table:style-name=\"", "\""), c.used);
    EXPECT_EQ(StyleNames(xml, "co"), c.written);
  }
}

// Widths are set in points and written in centimetres with three decimals: 100 / 72 * 2.54 gives
// 3.528cm, and the 1.693cm of the two untouched columns matches 48 points. Those two have equal
// widths but still need separate styles, because the page break of the middle one is part of its
// style.
TEST(ODSContent, ColumnStyleAndColumnAttributes) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(3);
  sheet.Columns(0)->SetWidth(100);
  sheet.Columns(1)->SetPageBreak(true);
  // Hiding does not go into the column style. It shows as table:visibility="collapse" on the
  // column element in the second check below, while co1 holds just the break and the width.
  sheet.Columns(1)->SetHidden(true);
  sheet.Columns(2)->SetStyleID(4);  // beyond the table: the default style
  const std::string flat = Flatten(ContentOf(workbook));
  // One long search string requires the three styles to follow each other directly and in this
  // order, so an additional style or attribute between them fails the test too. On failure the
  // whole flattened document is printed.
  EXPECT_NE(flat.find("\n<style:style style:name=\"co0\" style:family=\"table-column\">"
                      "\n<style:table-column-properties fo:break-before=\"auto\""
                      " style:column-width=\"3.528cm\"/>\n</style:style>"
                      "\n<style:style style:name=\"co1\" style:family=\"table-column\">"
                      "\n<style:table-column-properties fo:break-before=\"page\""
                      " style:column-width=\"1.693cm\"/>\n</style:style>"
                      "\n<style:style style:name=\"co2\" style:family=\"table-column\">"
                      "\n<style:table-column-properties fo:break-before=\"auto\""
                      " style:column-width=\"1.693cm\"/>\n</style:style>"),
            std::string::npos)
      << flat;
  EXPECT_NE(flat.find("\n<table:table-column table:style-name=\"co0\""
                      " table:default-cell-style-name=\"Default\"/>"
                      "\n<table:table-column table:style-name=\"co1\" table:visibility=\"collapse\""
                      " table:default-cell-style-name=\"Default\"/>"
                      "\n<table:table-column table:style-name=\"co2\""
                      " table:default-cell-style-name=\"Default\"/>"),
            std::string::npos)
      << flat;
}

// Five rows give four styles. Rows 0 and 1 have the same height and break, so both use ro0, and
// the numbers 2, 3 and 4 are the positions of the rows that differ. The cell style of a row plays
// no part in the comparison; it is named on the row element instead.
TEST(ODSContent, RowStylesShareByPixelHeightAndPageBreakOnly) {
  TKelvane workbook;
  workbook.Styles().SetCount(2);
  // The low byte of the colour is red, so 0x000000FF is written as #FF0000. The value is set
  // before any row refers to the style, and style 1 stays equal to the default.
  workbook.Styles().Items(0).SetBGColor(0x000000FF);
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  // Without columns there are no column styles and no cells from the model, so the expected rows
  // show just what the writer adds by itself.
  sheet.SetColumnCount(0);
  sheet.SetRowCount(5);
  sheet.Rows(0)->SetStyleID(0);  // red background
  sheet.Rows(1)->SetStyleID(1);  // same height: shares ro0, red included
  sheet.Rows(2)->SetHeight(20);  // not the default height: no optimal height
  sheet.Rows(2)->SetStyleID(1);  // background equal to the default's: none
  sheet.Rows(3)->SetPageBreak(true);
  // As with columns, hiding is an attribute of the row element and leaves ro3 unchanged. What
  // separates row 3 from row 0 is its page break; its height is still the default, so it keeps the
  // optimal-height flag.
  sheet.Rows(3)->SetHidden(true);
  sheet.Rows(4)->SetHeight(30);  // the last row, alone with its height
  sheet.Rows(4)->SetStyleID(9);  // outside the table: the default style, so no name
  const std::string flat = Flatten(ContentOf(workbook));
  EXPECT_NE(flat.find("\n<style:style style:name=\"ro0\" style:family=\"table-row\">"
                      "\n<style:table-row-properties fo:break-before=\"auto\""
                      " style:row-height=\"0.45cm\" style:use-optimal-row-height=\"true\""
                      " fo:background-color=\"#FF0000\"/>\n</style:style>"
                      "\n<style:style style:name=\"ro2\" style:family=\"table-row\">"
                      "\n<style:table-row-properties fo:break-before=\"auto\""
                      " style:row-height=\"0.706cm\"/>\n</style:style>"
                      "\n<style:style style:name=\"ro3\" style:family=\"table-row\">"
                      "\n<style:table-row-properties fo:break-before=\"page\""
                      " style:row-height=\"0.45cm\" style:use-optimal-row-height=\"true\"/>"
                      "\n</style:style>"
                      "\n<style:style style:name=\"ro4\" style:family=\"table-row\">"
                      "\n<style:table-row-properties fo:break-before=\"auto\""
                      " style:row-height=\"1.058cm\"/>\n</style:style>"),
            std::string::npos)
      << flat;
  // Without columns each row still holds the one cell a row needs.
  EXPECT_EQ(RowsOf(ContentOf(workbook)),
            "\n<table:table-row table:style-name=\"ro0\" table:default-cell-style-name=\"ce0\">"
            "\n<table:table-cell/>\n</table:table-row>"
            "\n<table:table-row table:style-name=\"ro0\" table:default-cell-style-name=\"ce1\">"
            "\n<table:table-cell/>\n</table:table-row>"
            "\n<table:table-row table:style-name=\"ro2\" table:default-cell-style-name=\"ce1\">"
            "\n<table:table-cell/>\n</table:table-row>"
            "\n<table:table-row table:style-name=\"ro3\" table:visibility=\"collapse\">"
            "\n<table:table-cell/>\n</table:table-row>"
            "\n<table:table-row table:style-name=\"ro4\">"
            "\n<table:table-cell/>\n</table:table-row>");
}

// The second sheet's first row is at position 2 but equals position 0, so it reuses ro0 across the
// sheet border. Its second row has a height of its own and takes its position over both sheets, 3,
// not its index 1 within the sheet.
TEST(ODSContent, RowNumbersRunOnOverTheSheets) {
  TKelvane workbook;
  workbook.Sheets().SetCount(2);
  workbook.Sheets().Sheet(0)->SetRowCount(2);
  workbook.Sheets().Sheet(1)->SetRowCount(2);
  workbook.Sheets().Sheet(1)->Rows(1)->SetHeight(40);
  EXPECT_EQ(
      odstest::ValuesBetween(ContentOf(workbook), "<table:table-row table:style-name=\"", "\""),
      (std::vector<std::string>{"ro0", "ro0", "ro0", "ro3"}));
}

TEST(ODSContent, CellStylesForEveryIndexWhetherUsedOrNot) {
  TKelvane workbook;
  // The sheet has no cells, so nothing refers to these styles. They must be written all the same,
  // since the number in a ce name is the index in the style table and not a position among used
  // styles.
  workbook.Styles().SetCount(3);
  workbook.Sheets().SetCount(1);
  const std::string xml = ContentOf(workbook);
  EXPECT_EQ(StyleNames(xml, "ce"), (std::vector<std::string>{"ce0", "ce1", "ce2"}));
  // Written with WriteAll false: a style equal to the default has no font attributes.
  EXPECT_EQ(xml.find("style:font-name"), std::string::npos);
}

// The span attributes belong to the top left cell of an area, and each other cell of the area
// becomes a covered-table-cell. The row must still hold one element per column, or the cells to
// the right of an area would move left.
TEST(ODSContent, MergedAreaSpansAtTheCornerAndCoversTheRest) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(3);
  sheet.SetRowCount(3);
  // The arguments are left, top, right and bottom, with both ends included, so the next call, from
  // column 0 to column 2 in row 0, spans 2 - 0 + 1 = 3 columns and one row. The areas are added
  // bottom first, yet each appears at its own place.
  sheet.MergeCells().AddRectXY(1, 1, 2, 2);
  sheet.MergeCells().AddRectXY(0, 0, 2, 0);
  // This cell is the far corner of the lower area. Merging does not discard its content: it is
  // written as a covered cell with value type and text.
  sheet.Cell(2, 2)->SetData("hidden under the area");
  const std::string cell = "<table:table-cell table:protected=\"true\"/>";
  const std::string covered = "<table:covered-table-cell table:protected=\"true\"/>";
  EXPECT_EQ(RowsOf(ContentOf(workbook)),
            "\n<table:table-row table:style-name=\"ro0\">"
            "\n<table:table-cell table:number-columns-spanned=\"3\""
            " table:number-rows-spanned=\"1\" table:protected=\"true\"/>\n" +
                covered + "\n" + covered +
                "\n</table:table-row>"
                "\n<table:table-row table:style-name=\"ro0\">\n" +
                cell +
                "\n<table:table-cell table:number-columns-spanned=\"2\""
                " table:number-rows-spanned=\"2\" table:protected=\"true\"/>\n" +
                covered +
                "\n</table:table-row>"
                "\n<table:table-row table:style-name=\"ro0\">\n" +
                cell + "\n" + covered +
                "\n<table:covered-table-cell table:protected=\"true\" office:value-type=\"string\">"
                "<text:p>hidden under the area</text:p></table:covered-table-cell>"
                "\n</table:table-row>");
}

// For numbers, office:value holds the parsed value and the paragraph holds Data as it was set. "
// -1 234,5 " thus gives -1234.5, with the blanks dropped and the comma read as the decimal point,
// while its text keeps them. An empty number cell has the value 0 but no paragraph, whereas an
// empty string cell has no value type at all.
TEST(ODSContent, ValuesAndValueTypes) {
  struct Case {
    TKCellType type;
    const char* data;
    // The complete cell element, so the order of the attributes is fixed too: style name,
    // protection, value, then value type. The default style protects, which puts table:protected
    // into each of these rows.
    const char* row;
  } cases[] = {
      {KLNumber, "1,5",
       "\n<table:table-cell table:protected=\"true\" office:value=\"1.5\""
       " office:value-type=\"float\"><text:p>1,5</text:p></table:table-cell>"},
      {KLNumber, "",
       "\n<table:table-cell table:protected=\"true\" office:value=\"0\""
       " office:value-type=\"float\"/>"},
      // A number cell whose text is no number keeps it as text instead of reading 0.
      {KLNumber, "not a number",
       "\n<table:table-cell table:protected=\"true\" office:value-type=\"string\">"
       "<text:p>not a number</text:p></table:table-cell>"},
      // Full precision: no rounding to seven decimals; the shortest text that reads back as
      // the same double, with an exponent below 1e-7 and from 1e21 on.
      {KLNumber, "1.23456789",
       "\n<table:table-cell table:protected=\"true\" office:value=\"1.23456789\""
       " office:value-type=\"float\"><text:p>1.23456789</text:p></table:table-cell>"},
      {KLNumber, "0.0000001",
       "\n<table:table-cell table:protected=\"true\" office:value=\"0.0000001\""
       " office:value-type=\"float\"><text:p>0.0000001</text:p></table:table-cell>"},
      {KLNumber, "0.00000001",
       "\n<table:table-cell table:protected=\"true\" office:value=\"1e-08\""
       " office:value-type=\"float\"><text:p>0.00000001</text:p></table:table-cell>"},
      {KLNumber, "1e308",
       "\n<table:table-cell table:protected=\"true\" office:value=\"1e+308\""
       " office:value-type=\"float\"><text:p>1e308</text:p></table:table-cell>"},
      {KLNumber, "5e-324",
       "\n<table:table-cell table:protected=\"true\" office:value=\"5e-324\""
       " office:value-type=\"float\"><text:p>5e-324</text:p></table:table-cell>"},
      {KLNumber, "-0",
       "\n<table:table-cell table:protected=\"true\" office:value=\"-0\""
       " office:value-type=\"float\"><text:p>-0</text:p></table:table-cell>"},
      {KLNumber, " -1 234,5 ",
       "\n<table:table-cell table:protected=\"true\" office:value=\"-1234.5\""
       " office:value-type=\"float\"><text:p><text:s/>-1 234,5 </text:p></table:table-cell>"},
      {KLNumber, "1e21",
       "\n<table:table-cell table:protected=\"true\" office:value=\"1e+21\""
       " office:value-type=\"float\"><text:p>1e21</text:p></table:table-cell>"},
      // A boolean shows TRUE or FALSE, whatever its Data: readers take that text for the
      // value (pandas read "1" as False).
      {KLBoolean, "T",
       "\n<table:table-cell table:protected=\"true\" office:boolean-value=\"true\""
       " office:value-type=\"boolean\"><text:p>TRUE</text:p></table:table-cell>"},
      {KLBoolean, "0",
       "\n<table:table-cell table:protected=\"true\" office:boolean-value=\"false\""
       " office:value-type=\"boolean\"><text:p>FALSE</text:p></table:table-cell>"},
      {KLBoolean, "yes",
       "\n<table:table-cell table:protected=\"true\" office:boolean-value=\"false\""
       " office:value-type=\"boolean\"><text:p>FALSE</text:p></table:table-cell>"},
      {KLBoolean, "",
       "\n<table:table-cell table:protected=\"true\" office:boolean-value=\"false\""
       " office:value-type=\"boolean\"><text:p>FALSE</text:p></table:table-cell>"},
      // Dates carry their value, and a style that shows it when their own shows none.
      {KLDateTime, "2011-03-14T09:05:00",
       "\n<table:table-cell table:style-name=\"cdatetime\" table:protected=\"true\""
       " office:date-value=\"2011-03-14T09:05:00\" office:value-type=\"date\">"
       "<text:p>2011-03-14T09:05:00</text:p></table:table-cell>"},
      {KLDateTime, "2011-03-14",
       "\n<table:table-cell table:style-name=\"cdate\" table:protected=\"true\""
       " office:date-value=\"2011-03-14\" office:value-type=\"date\">"
       "<text:p>2011-03-14</text:p></table:table-cell>"},
      // A Data that is no date stays text rather than become an invalid date value.
      {KLDateTime, "2011-02-29",
       "\n<table:table-cell table:protected=\"true\" office:value-type=\"string\">"
       "<text:p>2011-02-29</text:p></table:table-cell>"},
      // Texts are string cells, so that readers which take text only from those keep it.
      {KLError, "#N/A",
       "\n<table:table-cell table:protected=\"true\" office:value-type=\"string\">"
       "<text:p>#N/A</text:p></table:table-cell>"},
      {KLString, "text",
       "\n<table:table-cell table:protected=\"true\" office:value-type=\"string\">"
       "<text:p>text</text:p></table:table-cell>"},
      {KLString, "", "\n<table:table-cell table:protected=\"true\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(SingleCellRow([&](TKelvane&, TKCell& cell) {
                cell.SetCellType(c.type);
                cell.SetData(c.data);
              }),
              c.row);
  }
}

// A cell takes its protection from its own style if its index is in the table, otherwise from the
// default style. From the second case on the two flags are opposites, so the output tells which
// one was read. Index 3 in a table of one style acts like -1: no name and the default's flag.
TEST(ODSContent, StyleNameAndProtection) {
  struct Case {
    const char* name;
    int32_t cellStyle;
    bool defaultProtect;
    bool styleProtect;
    const char* attributes;
  } cases[] = {
      {"no style: the default style protects", -1, true, true, " table:protected=\"true\""},
      {"no style, default unprotected", -1, false, true, ""},
      {"own style, unprotected", 0, true, false, " table:style-name=\"ce0\""},
      {"own style, protected", 0, false, true,
       " table:style-name=\"ce0\" table:protected=\"true\""},
      {"index outside the table: no name, the default's flag", 3, true, false,
       " table:protected=\"true\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SingleCellRow([&](TKelvane& workbook, TKCell& cell) {
                // The table must have its entry before Items(0) is used. With a count of 1, index
                // 0 is the one valid index, which places 3 outside.
                workbook.Styles().SetCount(1);
                workbook.Styles().Items(0).SetProtect(c.styleProtect);
                workbook.Styles().DefaultStyle().SetProtect(c.defaultProtect);
                cell.SetCellStyle(c.cellStyle);
              }),
              std::string("\n<table:table-cell") + c.attributes + "/>");
  }
}

// A formula is written in OpenFormula; its cell's Data is the cached result, and without one
// the cell carries no value, so that readers compute the formula instead of showing 0.
TEST(ODSContent, FormulaCellsInOpenFormulaWithTheirCachedValue) {
  // The formula stands in A1, so RC[1], same row and one column to the right, is B1 and gives the
  // same [.B1] as the direct notation. A formula that mixes both notations keeps its plain "=" and
  // gets no "of:" prefix. With empty Data the number and boolean cells lose the 0 or false they
  // would have without a formula.
  struct Case {
    const char* formula;
    TKCellType type;
    const char* data;
    const char* row;
  } cases[] = {
      {"=B1*2", KLNumber, "",
       "\n<table:table-cell table:protected=\"true\" table:formula=\"of:=[.B1]*2\"/>"},
      {"=RC[1]*2", KLNumber, "7.5",
       "\n<table:table-cell table:protected=\"true\" office:value=\"7.5\""
       " office:value-type=\"float\" table:formula=\"of:=[.B1]*2\">"
       "<text:p>7.5</text:p></table:table-cell>"},
      {"=B1>1", KLBoolean, "",
       "\n<table:table-cell table:protected=\"true\" table:formula=\"of:=[.B1]&gt;1\"/>"},
      {"=B1&\"x\"", KLString, "3x",
       "\n<table:table-cell table:protected=\"true\" office:value-type=\"string\""
       " table:formula=\"of:=[.B1]&amp;&quot;x&quot;\"><text:p>3x</text:p></table:table-cell>"},
      {"=B1>1", KLBoolean, "1",
       "\n<table:table-cell table:protected=\"true\" office:boolean-value=\"true\""
       " office:value-type=\"boolean\" table:formula=\"of:=[.B1]&gt;1\">"
       "<text:p>TRUE</text:p></table:table-cell>"},
      // Already OpenFormula, or not readable (mixed notations): copied as stored, escaped.
      {"of:=[.B1]*2", KLNumber, "",
       "\n<table:table-cell table:protected=\"true\" table:formula=\"of:=[.B1]*2\"/>"},
      {"=IF(A1<2;\"a&b\";R1C1)", KLNumber, "",
       "\n<table:table-cell table:protected=\"true\""
       " table:formula=\"=IF(A1&lt;2;&quot;a&amp;b&quot;;R1C1)\"/>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SingleCellRow([&](TKelvane&, TKCell& cell) {
                cell.SetFormula(c.formula);
                cell.SetCellType(c.type);
                cell.SetData(c.data);
              }),
              c.row)
        << c.formula;
  }
}

// A line feed ends a paragraph rather than separating two: "A\r\nB\n" gives two paragraphs with no
// empty one after them, and "\n" alone gives a single empty one. Data of just "\r" is not empty,
// so the cell still gets its value type and a separate closing tag, but no paragraph.
TEST(ODSContent, ParagraphsSplitAtLineFeedsWithCarriageReturnsDropped) {
  struct Case {
    const char* data;
    const char* content;
  } cases[] = {
      {"A\r\nB\n", "<text:p>A</text:p><text:p>B</text:p>"},
      {"A\n\nB", "<text:p>A</text:p><text:p></text:p><text:p>B</text:p>"},
      {"\n", "<text:p></text:p>"},
      {"\r", ""},  // content, yet no paragraph
      {"a<b & \"c\"", "<text:p>a&lt;b &amp; &quot;c&quot;</text:p>"},
      {"tab\there", "<text:p>tab<text:tab/>here</text:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(SingleCellRow([&](TKelvane& workbook, TKCell& cell) {
                // Taking protection off the default style removes table:protected from the cell,
                // which leaves the value type as its one attribute. No cell type is set, so the
                // default type, string, applies.
                workbook.Styles().DefaultStyle().SetProtect(false);
                cell.SetData(c.data);
              }),
              std::string("\n<table:table-cell office:value-type=\"string\">") + c.content +
                  "</table:table-cell>");
  }
}

// Readers collapse a run of blanks to one, drop the blanks that begin a paragraph and read a
// tab as a blank: those are written as space and tab elements so that the text reads back
// as set.
TEST(ODSContent, BlanksAndTabsKeptWithSpaceElements) {
  // The first blank of a run after text is written plainly and the rest go into an element, with
  // text:c left out for a count of one: "a    b" has four blanks, one plain and three in the
  // element. At the start of a paragraph all of them go into it. A run continues across a change
  // of formatting, so in "<B> </B> x" the blank after the bold part is an element too.
  struct Case {
    const char* data;
    const char* content;
  } cases[] = {
      {"a b c", "<text:p>a b c</text:p>"},
      {"trailing ", "<text:p>trailing </text:p>"},
      {" leading", "<text:p><text:s/>leading</text:p>"},
      {"  padded  ", "<text:p><text:s text:c=\"2\"/>padded <text:s/></text:p>"},
      {"a    b", "<text:p>a <text:s text:c=\"3\"/>b</text:p>"},
      {"\ta\t b", "<text:p><text:tab/>a<text:tab/> b</text:p>"},
      {"x\n  y", "<text:p>x</text:p><text:p><text:s text:c=\"2\"/>y</text:p>"},
      {"  <&>", "<text:p><text:s text:c=\"2\"/>&lt;&amp;&gt;</text:p>"},
      {"<B>bold</B>  <I>it</I>",
       "<text:p><text:span text:style-name=\"T1\">bold</text:span> "
       "<text:s/><text:span text:style-name=\"T2\">it</text:span>"
       "</text:p>"},
      {"<B> </B> x",
       "<text:p><text:span text:style-name=\"T1\"><text:s/></text:span>"
       "<text:s/>x</text:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(SingleCellRow([&](TKelvane& workbook, TKCell& cell) {
                workbook.Styles().DefaultStyle().SetProtect(false);
                cell.SetData(c.data);
              }),
              std::string("\n<table:table-cell office:value-type=\"string\">") + c.content +
                  "</table:table-cell>");
  }
}

// A link changes how Data is written: the line feed does not start a new paragraph and the
// carriage return stays, unlike in cells without a link. Both stand alone here, so Flatten hands
// them on unchanged. The ampersand of the target is escaped for the attribute.
TEST(ODSContent, LinkIsOneUnsplitTextInsideOneParagraphWithItsScreenTip) {
  EXPECT_EQ(SingleCellRow([](TKelvane& workbook, TKCell& cell) {
              workbook.Styles().DefaultStyle().SetProtect(false);
              cell.SetData("one\rtwo\nthree");
              cell.SetHRef("https://example.org/?a=1&b=2");
              cell.SetHRefScreenTip("tip");
            }),
            "\n<table:table-cell office:value-type=\"string\"><text:p><text:a "
            "xlink:type=\"simple\" xlink:href=\"https://example.org/?a=1&amp;b=2\""
            " office:title=\"tip\">"
            "one\rtwo\nthree</text:a></text:p></table:table-cell>");
}

// Boolean and number cells keep their links as text cells do, and every target is a URI.
TEST(ODSContent, LinksOnEveryValueTypeWithTargetsAsURIs) {
  // The blank in the web target becomes %20, but the target beginning with "#" keeps its blank. In
  // "100%[1]" the percent sign becomes %25 and the brackets %5B and %5D. The link encloses the
  // text that is shown, so the boolean with Data "1" has TRUE inside it.
  struct Case {
    TKCellType type;
    const char* data;
    const char* href;
    const char* row;
  } cases[] = {
      {KLBoolean, "1", "https://example.org/a b",
       "\n<table:table-cell office:boolean-value=\"true\" office:value-type=\"boolean\">"
       "<text:p><text:a xlink:type=\"simple\" xlink:href=\"https://example.org/a%20b\">TRUE"
       "</text:a></text:p></table:table-cell>"},
      {KLNumber, "2", "#Sheet 2.A1",
       "\n<table:table-cell office:value=\"2\" office:value-type=\"float\"><text:p>"
       "<text:a xlink:type=\"simple\" xlink:href=\"#Sheet 2.A1\">2</text:a></text:p>"
       "</table:table-cell>"},
      {KLString, "x", "http://a.b/100%[1]",
       "\n<table:table-cell office:value-type=\"string\"><text:p><text:a xlink:type=\"simple\""
       " xlink:href=\"http://a.b/100%25%5B1%5D\">x</text:a></text:p></table:table-cell>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    EXPECT_EQ(SingleCellRow([&](TKelvane& workbook, TKCell& cell) {
                workbook.Styles().DefaultStyle().SetProtect(false);
                cell.SetCellType(c.type);
                cell.SetData(c.data);
                cell.SetHRef(c.href);
              }),
              c.row);
  }
}

// The format takes only widths and heights above zero; the model holds any size.
TEST(ODSContent, SizesOfZeroOrBelowAreTheShortestLength) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(3);
  sheet.SetRowCount(3);
  // -3.6mm would be -0.36cm and the row's -1mm would be -0.1cm, so both negative sizes would be
  // caught by the search for "-0." below. The third row keeps its default height.
  sheet.Columns(0)->SetWidthMM(-3.6);
  sheet.Columns(1)->SetWidth(0);
  // 0.001mm is 0.0001cm, which three decimals cannot show. A size above zero can therefore still
  // end up as 0cm, so the lower limit has to hold after rounding as well.
  sheet.Columns(2)->SetWidthMM(0.001);  // rounds to 0cm
  sheet.Rows(0)->SetHeightMM(-1);
  sheet.Rows(1)->SetHeight(0);
  const std::string xml = ContentOf(workbook);
  // The quotes are part of the second pattern, so that it matches a length of exactly 0cm and not
  // the end of one such as 10cm.
  for (const char* refused : {"-0.", "\"0cm\""})
    EXPECT_EQ(xml.find(refused), std::string::npos) << refused << "\n" << xml;
  EXPECT_NE(xml.find("style:column-width=\"0.001cm\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("style:row-height=\"0.001cm\""), std::string::npos) << xml;
}

// ShowComment decides whether an annotation is written, even for an empty comment. An empty author
// gives no dc:creator and a false always gives no office:display. The annotation comes before the
// cell's own paragraphs, and the comment is split into paragraphs at its line breaks as Data is.
TEST(ODSContent, Annotations) {
  struct Case {
    const char* name;
    bool always;
    const char* author;
    const char* comment;
    const char* data;
    // Kept apart from content because an annotation is not a value: the cell with a comment but no
    // Data has no value type.
    const char* attributes;
    const char* content;
  } cases[] = {
      {"empty comment: an empty pair", false, "", "", "", "",
       "<office:annotation></office:annotation>"},
      {"author, display and paragraphs before the data", true, "Anna & Bob", "one\r\ntwo", "x",
       " office:value-type=\"string\"",
       "<office:annotation office:display=\"true\"><dc:creator>Anna &amp; Bob</dc:creator>"
       "<text:p>one</text:p><text:p>two</text:p></office:annotation><text:p>x</text:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SingleCellRow([&](TKelvane& workbook, TKCell& cell) {
                workbook.Styles().DefaultStyle().SetProtect(false);
                cell.SetShowComment(true);
                cell.SetAlwaysShowComment(c.always);
                cell.SetCommentAuthor(c.author);
                cell.SetComment(c.comment);
                cell.SetData(c.data);
              }),
              std::string("\n<table:table-cell") + c.attributes + ">" + c.content +
                  "</table:table-cell>");
  }
  // Without ShowComment the comment is not written.
  EXPECT_EQ(SingleCellRow([](TKelvane& workbook, TKCell& cell) {
              workbook.Styles().DefaultStyle().SetProtect(false);
              cell.SetComment("silent");
              // Asking for a permanently shown comment does not bring it out while ShowComment is
              // off, so the cell stays a plain empty element.
              cell.SetAlwaysShowComment(true);
            }),
            "\n<table:table-cell/>");
}

}  // namespace
}  // namespace kelvane
