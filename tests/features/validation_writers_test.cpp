// Data validations as each writer states them.
#include <gtest/gtest.h>

#include "tests/features/features_test_support.h"

namespace kelvane {
namespace {

using namespace featuretest;

// Checks how one set of data validations comes out of the XLSX, SpreadsheetML and ODS writers.
// AddValidations puts a list rule, a whole-number rule and a date rule on a sheet; each test then
// fills a fresh workbook with them, writes it in one format and compares the markup. Ranges are
// 0-based and ordered first column, first row, last column, last row, so {1, 1, 1, 9} is B2:B10
// and {3, 1, 3, 1} is D2. A change to a rule here has to be matched in the expected text of all
// three tests.
void AddValidations(TKSheet& sheet) {
  TKDataValidation list;
  list.Ranges = {{1, 1, 1, 9}, {3, 1, 3, 1}};
  // The inner quotes exercise two layers of escaping: they are doubled inside the formula string,
  // and XML escaping then turns each quote into an entity.
  list.ListValues = {"yes", "no \"really\""};
  list.ShowInputMessage = true;
  list.InputTitle = "Pick";
  list.InputMessage = "one of them";
  list.ErrorStyle = KDVWarning;
  list.ErrorTitle = "Oops";
  list.ErrorMessage = "not listed";
  sheet.Features().Validations.push_back(list);
  TKDataValidation whole;
  whole.Ranges = {{2, 1, 2, 9}};
  whole.Type = KDVWhole;
  whole.Formula1 = "1";
  // Formula1 carries no equals sign and this one does; the expected files hold both without it. No
  // operator is set, and ODS spells that out as a between condition.
  whole.Formula2 = "=A2*2";
  // XLSX and SpreadsheetML express this by leaving out allowBlank or UseBlank, while ODS writes an
  // explicit false.
  whole.AllowBlank = false;
  sheet.Features().Validations.push_back(whole);
  TKDataValidation date;
  date.Ranges = {{0, 1, 0, 9}};
  date.Type = KDVDate;
  date.Operator = KCGreaterOrEqual;
  // Each format is expected to hold this ISO text as the day serial 46053.
  date.Formula1 = "2026-01-31";
  date.ErrorStyle = KDVInformation;
  sheet.Features().Validations.push_back(date);
}

TEST(ValidationWriters, XLSXWritesEachValidationWithItsFormulas) {
  TKelvane workbook;
  AddValidations(DataSheet(workbook));
  const std::string sheet = XLSXPart(workbook, "xl/worksheets/sheet1.xml");
  // The text from Between includes both marks, so count, order and attributes of the whole block
  // are compared. Several ranges are joined with a space.
  EXPECT_EQ(Between(sheet, "<dataValidations", "</dataValidations>"),
            "<dataValidations count=\"3\"><dataValidation type=\"list\" errorStyle=\"warning\" "
            "allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" errorTitle=\"Oops\" "
            "error=\"not listed\" promptTitle=\"Pick\" prompt=\"one of them\" sqref=\"B2:B10 D2\">"
            "<formula1>&quot;yes,no &quot;&quot;really&quot;&quot;&quot;</formula1>"
            "</dataValidation><dataValidation type=\"whole\" showErrorMessage=\"1\" "
            "sqref=\"C2:C10\"><formula1>1</formula1><formula2>A2*2</formula2></dataValidation>"
            "<dataValidation type=\"date\" errorStyle=\"information\" "
            "operator=\"greaterThanOrEqual\" allowBlank=\"1\" showErrorMessage=\"1\" "
            "sqref=\"A2:A10\"><formula1>46053</formula1></dataValidation></dataValidations>");
  EXPECT_EQ(xlsxtest::WellFormednessError(sheet), "");
}

TEST(ValidationWriters, SpreadsheetMLWritesRangesInR1C1AndFormulasSeenFromTheFirstCell) {
  TKelvane workbook;
  AddValidations(DataSheet(workbook));
  const std::string text = SpreadsheetMLText(workbook);
  // Only the first validation is compared whole; the other two are searched for below. Ranges are
  // joined with a comma here.
  EXPECT_EQ(Between(text, "<DataValidation ", "</DataValidation>"),
            "<DataValidation xmlns=\"urn:schemas-microsoft-com:office:excel\"><Range>R2C2:R10C2,"
            "R2C4</Range><Type>List</Type><UseBlank/><Value>&quot;yes,no "
            "&quot;&quot;really&quot;&quot;&quot;</Value><InputTitle>Pick</InputTitle>"
            "<InputMessage>one of them</InputMessage><ErrorStyle>Warn</ErrorStyle><ErrorTitle>"
            "Oops</ErrorTitle><ErrorMessage>not listed</ErrorMessage></DataValidation>");
  // Relative references are offsets from the first covered cell: A2 seen from C2 is two columns to
  // the left, hence RC[-2]. The between rule fills Min and Max.
  EXPECT_NE(text.find("<Range>R2C3:R10C3</Range><Type>Whole</Type><Min>1</Min>"
                      "<Max>RC[-2]*2</Max><InputHide/></DataValidation>"),
            std::string::npos);
  // A rule with one operand uses Qualifier and Value instead of Min and Max.
  EXPECT_NE(text.find("<Type>Date</Type><UseBlank/><Qualifier>GreaterOrEqual</Qualifier>"
                      "<Value>46053</Value><InputHide/><ErrorStyle>Info</ErrorStyle>"),
            std::string::npos);
}

TEST(ValidationWriters, ODSNamesEachValidationOnItsCells) {
  TKelvane workbook;
  AddValidations(DataSheet(workbook));
  const std::string text = ODSContentText(workbook);
  const std::string validations =
      Between(text, "<table:content-validations>", "</table:content-validations>");
  // Each list value is a quoted string of its own, parted by semicolons, unlike the single
  // comma-joined string of the other formats.
  EXPECT_NE(validations.find("table:name=\"val1\" table:condition=\"of:cell-content-is-in-list("
                             "&quot;yes&quot;;&quot;no &quot;&quot;really&quot;&quot;&quot;)\" "
                             "table:allow-empty-cell=\"true\" table:base-cell-address="
                             "\"&apos;Data&apos;.B2\" table:display-list=\"unsorted\">"
                             "<table:help-message table:title=\"Pick\" table:display=\"true\">"
                             "<text:p>one of them</text:p></table:help-message>"
                             "<table:error-message table:title=\"Oops\" table:display=\"true\" "
                             "table:message-type=\"warning\"><text:p>not listed</text:p>"),
            std::string::npos)
      << validations;
  EXPECT_NE(validations.find("table:name=\"val2\" table:condition=\"of:cell-content-is-whole-"
                             "number() and cell-content-is-between(1,[.A2]*2)\" "
                             "table:allow-empty-cell=\"false\""),
            std::string::npos)
      << validations;
  EXPECT_NE(validations.find("of:cell-content-is-date() and cell-content()&gt;=46053"),
            std::string::npos);
  // Before the first table; each covered cell names its validation.
  EXPECT_LT(text.find("</table:content-validations>"), text.find("<table:table "));
  // Counts the references from cells, not the definition, whose attribute is table:name.
  std::size_t named = 0;
  // The closing quote in the search text keeps a name such as val10 from matching, and at + 1
  // steps past the last hit so that the loop ends.
  for (std::size_t at = text.find("content-validation-name=\"val1\""); at != std::string::npos;
       at = text.find("content-validation-name=\"val1\"", at + 1))
    ++named;
  EXPECT_EQ(named, 10u);  // B2:B10 and D2
}

}  // namespace
}  // namespace kelvane
