// The autofilter as each writer states it.
#include <gtest/gtest.h>

#include "tests/features/features_test_support.h"

namespace kelvane {
namespace {

using namespace featuretest;

// Appends one criterion of each kind: a list of values, a comparison and a bottom 20 percent.
// Column counts from the left edge of the filter's range, not of the sheet, so with a range
// starting at B the columns 0, 1 and 3 are B, C and E; D stays without a criterion. The ampersand
// in the second value makes each writer show its escaping. The range is left to the caller.
void AddCriteria(TKAutoFilter& filter) {
  TKFilterCriterion list;
  list.Column = 0;
  list.Values = {"a", "b & c"};
  // Kind is not set here: the default is a list of values.
  filter.Criteria.push_back(list);
  TKFilterCriterion compare;
  compare.Column = 1;
  compare.Kind = KFCompare;
  compare.Operator = KCLessOrEqual;
  compare.Value = "2.5";
  filter.Criteria.push_back(compare);
  TKFilterCriterion bottom;
  bottom.Column = 3;
  bottom.Kind = KFTop;
  bottom.Bottom = true;
  bottom.Percent = true;
  bottom.Count = 20;
  filter.Criteria.push_back(bottom);
}

TEST(AutoFilterWriters, XLSXWritesTheRangeTheCriteriaAndTheHiddenName) {
  TKelvane workbook;
  // The range is zero-based, as first column, first row, last column, last row: 1, 2, 4, 9 gives
  // B3:E10.
  DataSheet(workbook).Features().AutoFilter.Range = {1, 2, 4, 9};
  EXPECT_EQ(Between(XLSXPart(workbook, "xl/worksheets/sheet1.xml"), "<autoFilter", ">"),
            "<autoFilter ref=\"B3:E10\"/>");
  // The filter also needs a hidden name local to its sheet, with absolute references to the same
  // cells.
  EXPECT_EQ(Between(XLSXPart(workbook, "xl/workbook.xml"), "<definedNames>", "</definedNames>"),
            "<definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" "
            "hidden=\"1\">&apos;Data&apos;!$B$3:$E$10</definedName></definedNames>");

  // The range set above stays; the workbook is saved again, now with criteria, so the element gets
  // children where it was empty before.
  AddCriteria(workbook.Sheets().Sheet(0)->Features().AutoFilter);
  const std::string sheet = XLSXPart(workbook, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(Between(sheet, "<autoFilter", "</autoFilter>"),
            "<autoFilter ref=\"B3:E10\"><filterColumn colId=\"0\"><filters><filter val=\"a\"/>"
            "<filter val=\"b &amp; c\"/></filters></filterColumn><filterColumn colId=\"1\">"
            "<customFilters><customFilter operator=\"lessThanOrEqual\" val=\"2.5\"/>"
            "</customFilters></filterColumn><filterColumn colId=\"3\"><top10 top=\"0\" "
            "percent=\"1\" val=\"20\"/></filterColumn></autoFilter>");
  // After the protection, before the merged areas.
  EXPECT_LT(sheet.find("</sheetData>"), sheet.find("<autoFilter"));
  // The comparison above covers only the filter element; this parses the whole sheet part.
  EXPECT_EQ(xlsxtest::WellFormednessError(sheet), "");
}

// This format counts from one where the model counts from zero, both in the range, R3C2:R10C5 for
// B3:E10, and in x:Index, where the columns 0, 1 and 3 become 1, 2 and 4. A list turns into Equals
// conditions joined by Or, a single comparison into an And with one condition, and the bottom 20
// percent into a type with a value and no conditions.
TEST(AutoFilterWriters, SpreadsheetMLWritesTheRangeInR1C1AndAtMostTwoConditions) {
  TKelvane workbook;
  TKSheet& sheet = DataSheet(workbook);
  sheet.Features().AutoFilter.Range = {1, 2, 4, 9};
  AddCriteria(sheet.Features().AutoFilter);
  const std::string text = SpreadsheetMLText(workbook);
  EXPECT_EQ(Between(text, "<Names>", "</Names>"),
            "<Names><NamedRange ss:Name=\"_FilterDatabase\" "
            "ss:RefersTo=\"=&apos;Data&apos;!R3C2:R10C5\" ss:Hidden=\"1\"/></Names>");
  EXPECT_EQ(Between(text, "<AutoFilter ", "</AutoFilter>"),
            "<AutoFilter x:Range=\"R3C2:R10C5\" xmlns=\"urn:schemas-microsoft-com:office:excel\">"
            "<AutoFilterColumn x:Index=\"1\" x:Type=\"Custom\"><AutoFilterOr><AutoFilterCondition "
            "x:Operator=\"Equals\" x:Value=\"a\"/><AutoFilterCondition x:Operator=\"Equals\" "
            "x:Value=\"b &amp; c\"/></AutoFilterOr></AutoFilterColumn><AutoFilterColumn "
            "x:Index=\"2\" x:Type=\"Custom\"><AutoFilterAnd><AutoFilterCondition "
            "x:Operator=\"LessThanOrEqual\" x:Value=\"2.5\"/></AutoFilterAnd></AutoFilterColumn>"
            "<AutoFilterColumn x:Index=\"4\" x:Type=\"BottomPercent\" x:Value=\"20\"/>"
            "</AutoFilter>");
  // A list of three values is more than the format holds: the column is left unfiltered.
  sheet.Features().AutoFilter.Criteria[0].Values.push_back("d");
  // Only the filter columns carry x:Index, so cell or column indexes written as ss:Index cannot
  // match this search.
  EXPECT_EQ(SpreadsheetMLText(workbook).find("x:Index=\"1\""), std::string::npos);
}

TEST(AutoFilterWriters, ODSWritesASheetDatabaseRangeAfterTheTables) {
  TKelvane workbook;
  TKSheet& sheet = DataSheet(workbook);
  // An apostrophe in the sheet name is doubled inside the quoted name and then escaped for XML, so
  // Jo's comes out as &apos;Jo&apos;&apos;s&apos; in both corners of the address.
  sheet.SetName("Jo's");
  sheet.Features().AutoFilter.Range = {1, 2, 4, 9};
  AddCriteria(sheet.Features().AutoFilter);
  const std::string text = ODSContentText(workbook);
  // Field numbers stay zero-based and relative to the range. The list becomes an or-group inside
  // the and-group that joins the columns; the comparison and the bottom criterion are marked as
  // numbers, the list values are not.
  EXPECT_EQ(Between(text, "<table:database-ranges>", "</table:database-ranges>"),
            "<table:database-ranges><table:database-range "
            "table:name=\"__Anonymous_Sheet_DB__0\" table:target-range-address=\"&apos;Jo&apos;"
            "&apos;s&apos;.B3:&apos;Jo&apos;&apos;s&apos;.E10\" "
            "table:display-filter-buttons=\"true\"><table:filter><table:filter-and>"
            "<table:filter-or><table:filter-condition table:field-number=\"0\" table:value=\"a\" "
            "table:operator=\"=\"/><table:filter-condition table:field-number=\"0\" "
            "table:value=\"b &amp; c\" table:operator=\"=\"/></table:filter-or>"
            "<table:filter-condition table:field-number=\"1\" table:value=\"2.5\" "
            "table:operator=\"&lt;=\" table:data-type=\"number\"/><table:filter-condition "
            "table:field-number=\"3\" table:value=\"20\" table:operator=\"bottom percent\" "
            "table:data-type=\"number\"/></table:filter-and></table:filter></table:database-range>"
            "</table:database-ranges>");
  // The ranges refer to sheets by name and stand outside the table elements.
  EXPECT_LT(text.find("</table:table>"), text.find("<table:database-ranges>"));
}

// A sheet whose range was never set counts as unfiltered. The searches use short words on purpose:
// they also catch an empty wrapper element or a leftover hidden name, such as _FilterDatabase, and
// not just the filter itself.
TEST(AutoFilterWriters, NoFilterWritesNothing) {
  TKelvane workbook;
  DataSheet(workbook);
  EXPECT_EQ(XLSXPart(workbook, "xl/workbook.xml").find("definedNames"), std::string::npos);
  EXPECT_EQ(XLSXPart(workbook, "xl/worksheets/sheet1.xml").find("autoFilter"), std::string::npos);
  EXPECT_EQ(SpreadsheetMLText(workbook).find("Filter"), std::string::npos);
  EXPECT_EQ(ODSContentText(workbook).find("database"), std::string::npos);
}

}  // namespace
}  // namespace kelvane
