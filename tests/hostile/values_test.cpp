// Values no document can state: dates outside years 1 to 9999, sizes that are infinite or
// absurd, styles and enumeration values outside their lists, number cells holding text and
// sheets without cells. The model keeps them within range, and the writers turn what is
// left into something every reader takes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "hostile_support.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using hostile::ODSMembersOf;
using hostile::SpreadsheetMLOf;
using hostile::StartTags;
using hostile::XMLError;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether text has the form yyyy-mm-ddThh:nn:ss followed by suffix.
bool IsDateTimeText(const std::string& text, const std::string& suffix = "") {
  // In the form "d" stands for a digit and other characters for themselves, so suffix must not
  // hold a "d" meant literally. The equal lengths checked first keep both indexes in range. Just
  // the shape is tested: "9999-99-99T99:99:99" would pass.
  const std::string form = "dddd-dd-ddTdd:dd:dd" + suffix;
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == 'd' ? !digit : text[i] != form[i]) return false;
  }
  return true;
}

// The text of the first element name in document.
std::string ElementText(const std::string& document, const std::string& name) {
  const std::string open = "<" + name + ">";
  const std::size_t start = document.find(open);
  if (start == std::string::npos) return "<none>";
  const std::size_t from = start + open.size();
  return document.substr(from, document.find('<', from) - from);
}

// Sets each date on one workbook and reads it back from the model, the ODS metadata and
// SpreadsheetML. UTC is fixed so that the local and the "Z" texts agree and do not depend on the
// machine.
TEST(HostileDates, CreatedStaysWithinYearsOneTo9999) {
  testsupport::ScopedTimeZone utc("UTC");
  struct Case {
    double value;
    const char* written;
  };
  // Values are days from 1899-12-30, and the fraction is the time of day, counted forward even
  // when the day is negative. So -693593.5 is day -693593, 0001-01-01, at noon, while -693594.5
  // falls on the day before and is clamped. In 40616.378 the fraction gives 0.378 * 24 = 9.072
  // hours, or 09:04:19.
  const Case cases[] = {
      {kInf, "9999-12-31T23:59:59"},
      {-kInf, "0001-01-01T00:00:00"},
      {1e13, "9999-12-31T23:59:59"},
      {1e18, "9999-12-31T23:59:59"},
      {-1e18, "0001-01-01T00:00:00"},
      {-700000, "0001-01-01T00:00:00"},  // 0000-12-31 and before
      {-693594.5, "0001-01-01T00:00:00"},
      {-693593.5, "0001-01-01T12:00:00"},  // noon of the first day
      {2958465.5, "9999-12-31T12:00:00"},
      {2958466, "9999-12-31T23:59:59"},
      {40616.378, "2011-03-14T09:04:19"},
      {kNaN, "2011-03-14T09:04:19"},  // ignored: the value set before stays
  };
  // Shared by the cases, since the NaN case, last in the list, expects the date left by the one
  // before it.
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    workbook.DocumentProperties().SetCreated(c.value);
    const double stored = workbook.DocumentProperties().Created();
    // A time on the first day lies below that day's number, as -693593.5 is below -693593, hence
    // the lower bound reaches one day further down.
    EXPECT_TRUE(stored >= kMinDateTime - 1 && stored <= kMaxDateTime) << stored;
    const std::string meta = ODSMembersOf(workbook)["meta.xml"];
    EXPECT_TRUE(IsDateTimeText(ElementText(meta, "meta:creation-date")));
    EXPECT_EQ(ElementText(meta, "meta:creation-date"), c.written);
    EXPECT_EQ(ElementText(meta, "dc:date"), c.written);
    EXPECT_EQ(ElementText(SpreadsheetMLOf(workbook), "Created"), std::string(c.written) + "Z");
  }
}

// The clamp holds after the time zone moves the time: the "Z" text stays within the years.
TEST(HostileDates, TheUTCTextStaysWithinRangeInEveryTimeZone) {
  // In POSIX zone strings the sign is reversed, so XXX-14 is 14 hours ahead of UTC and YYY+12 is
  // 12 behind. Unclamped, the first midnight of year 1 in XXX-14 would become 0000-12-31T10:00:00
  // in UTC, and the last second of 9999 in YYY+12 would reach the year 10000.
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "XXX-14", "YYY+12"}) {
    testsupport::ScopedTimeZone scoped(zone);
    for (const double value : {-kInf, kMinDateTime, kMaxDateTime, kInf}) {
      SCOPED_TRACE(std::string(zone) + " " + std::to_string(value));
      EXPECT_TRUE(IsDateTimeText(ISODateTime(LocalToUTC(value)) + "Z", "Z"));
      // Texts of this fixed form sort like the times they stand for. The shape check before is
      // needed for that: "10000-01-01" would sort below "9999-12-31".
      EXPECT_GE(ISODateTime(LocalToUTC(value)), "0001-01-01T00:00:00");
      EXPECT_LE(ISODateTime(LocalToUTC(value)), "9999-12-31T23:59:59");
    }
  }
  EXPECT_EQ(ISODateTime(kNaN), "1899-12-30T00:00:00");
}

TEST(HostileSizes, RowAndColumnSizesStayFinite) {
  struct Case {
    const char* what;
    std::function<void(TKSheet&)> set;
    std::function<double(const TKSheet&)> get;
    double expected;
  };
  const auto width = [](const TKSheet& s) { return s.ColumnWidths(0); };
  const auto height = [](const TKSheet& s) { return s.RowHeights(0); };
  // Infinite and huge sizes are cut to kMaxRowColSize with their sign kept, and NaN is ignored,
  // which leaves the 48 of a new column. For -5 mm the points are -5 / 25.4 * 72 = -14.173, held
  // rounded as -14.17.
  const Case cases[] = {
      {"column width inf", [](TKSheet& s) { s.SetColumnWidths(0, kInf); }, width, kMaxRowColSize},
      {"column width 1e300", [](TKSheet& s) { s.SetColumnWidths(0, 1e300); }, width,
       kMaxRowColSize},
      {"column width 10000", [](TKSheet& s) { s.SetColumnWidths(0, 10000); }, width, 10000},
      {"column width NaN", [](TKSheet& s) { s.SetColumnWidths(0, kNaN); }, width, 48},
      {"row height 1e300", [](TKSheet& s) { s.SetRowHeights(0, 1e300); }, height, kMaxRowColSize},
      {"row height inf", [](TKSheet& s) { s.Rows(0)->SetHeight(kInf); }, height, kMaxRowColSize},
      {"width in mm inf", [](TKSheet& s) { s.Columns(0)->SetWidthMM(kInf); }, width,
       kMaxRowColSize},
      {"height in mm -inf", [](TKSheet& s) { s.Rows(0)->SetHeightMM(-kInf); }, height,
       -kMaxRowColSize},
      {"height in mm -5 (kept negative)", [](TKSheet& s) { s.Rows(0)->SetHeightMM(-5); }, height,
       -14.17},
      {"width in pixels INT_MAX", [](TKSheet& s) { s.Columns(0)->SetWidthPix(INT_MAX); }, width,
       kMaxRowColSize},
      {"default width inf", [](TKSheet& s) { s.SetDefaultColumnWidth(kInf); },
       [](const TKSheet& s) { return s.DefaultColumnWidth(); }, kMaxRowColSize},
      {"default height 1e300", [](TKSheet& s) { s.SetDefaultRowHeight(1e300); },
       [](const TKSheet& s) { return s.DefaultRowHeight(); }, kMaxRowColSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKSheet sheet(nullptr);
    sheet.SetColumnCount(1);
    sheet.SetRowCount(1);
    c.set(sheet);
    EXPECT_EQ(c.get(sheet), c.expected);
  }
}

TEST(HostileSizes, FontSizesStayPositiveAndBounded) {
  struct Case {
    const char* what;
    std::function<void(TFont&)> set;
    int32_t size;
  };
  // Sizes of zero and below are ignored and leave the 10 set beforehand. Either sign of a height
  // gives the same size: at 96 pixels per inch, 16 * 72 / 96 = 12. INT_MIN has no positive
  // counterpart in 32 bits, so that case checks that the conversion copes without negating it as
  // it stands.
  const Case cases[] = {
      {"-5", [](TFont& f) { f.SetSize(-5); }, 10},
      {"0", [](TFont& f) { f.SetSize(0); }, 10},
      {"INT_MIN", [](TFont& f) { f.SetSize(INT_MIN); }, 10},
      {"1", [](TFont& f) { f.SetSize(1); }, 1},
      {"999", [](TFont& f) { f.SetSize(999); }, 999},
      {"INT_MAX", [](TFont& f) { f.SetSize(INT_MAX); }, kMaxFontSize},
      {"height -16", [](TFont& f) { f.SetHeight(-16); }, 12},
      {"height 16 (with leading)", [](TFont& f) { f.SetHeight(16); }, 12},
      {"height INT_MIN", [](TFont& f) { f.SetHeight(INT_MIN); }, kMaxFontSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFont font;
    font.SetSize(10);
    c.set(font);
    EXPECT_EQ(font.Size(), c.size);
    // The height reads back negative even after a positive one was set.
    EXPECT_LT(font.Height(), 0);
  }
}

// What the writers make of the largest sizes: short, positive numbers.
TEST(HostileSizes, TheWritersStateTheLargestSizesPlainly) {
  TKelvane workbook;
  workbook.Styles().SetCount(1);
  workbook.Styles().Items(0).Font().SetSize(-5);
  workbook.Styles().Items(0).Font().SetName("Arial");
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(2);
  sheet.SetRowCount(1);
  sheet.SetColumnWidths(0, kInf);
  sheet.SetRowHeights(0, 1e300);
  sheet.Cell(0, 0)->SetCellStyle(0);
  const std::string sml = SpreadsheetMLOf(workbook);
  EXPECT_NE(sml.find("<Column ss:Width=\"10000\"/>"), std::string::npos);
  EXPECT_NE(sml.find("<Row ss:Index=\"1\" ss:Height=\"10000\">"), std::string::npos);
  EXPECT_EQ(sml.find("ss:Size=\"-"), std::string::npos);
  const std::string content = ODSMembersOf(workbook)["content.xml"];
  // The 10000 points as centimetres: 10000 / 72 * 2.54 = 352.78, written with one decimal.
  EXPECT_NE(content.find("style:column-width=\"352.8cm\""), std::string::npos);
  EXPECT_NE(content.find("style:row-height=\"352.8cm\""), std::string::npos);
  // Searches the whole document, so nothing else in this workbook may contain the letters "inf".
  EXPECT_EQ(content.find("inf"), std::string::npos);
  EXPECT_EQ(content.find("-5pt"), std::string::npos);
  const std::string xlsx = hostile::XLSXPartsOf(workbook)["xl/worksheets/sheet1.xml"];
  EXPECT_EQ(xlsx.find("inf"), std::string::npos);
  EXPECT_NE(xlsx.find("ht=\"10000\""), std::string::npos) << xlsx;
}

TEST(HostileStyles, RowAndColumnStylesOutsideTheListAreTheDefault) {
  TKelvane workbook;
  workbook.Styles().SetCount(2);
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(4);
  sheet.SetRowCount(4);
  const int32_t ids[] = {1, 2, 1000, INT_MAX};  // only 1 is in the list
  for (int32_t i = 0; i < 4; ++i) {
    // Index i gets the same id as column, row and diagonal cell, so result i below belongs to
    // ids[i] in both lists.
    sheet.Columns(i)->SetStyleID(ids[i]);
    sheet.Rows(i)->SetStyleID(ids[i]);
    sheet.Cell(i, i)->SetCellStyle(ids[i]);
  }
  const std::string content = ODSMembersOf(workbook)["content.xml"];
  std::vector<std::string> columnStyles;
  // Keeps the tag from the attribute to its end, so the comparison expects the attribute to come
  // last. A column without it makes substr throw std::out_of_range.
  for (const std::string& tag : StartTags(content, "table:table-column"))
    columnStyles.push_back(tag.substr(tag.find("default-cell-style-name")));
  EXPECT_EQ(columnStyles,
            (std::vector<std::string>{
                "default-cell-style-name=\"ce1\"/>", "default-cell-style-name=\"Default\"/>",
                "default-cell-style-name=\"Default\"/>", "default-cell-style-name=\"Default\"/>"}));
  const std::vector<std::string> rows = StartTags(content, "table:table-row");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].find("table:default-cell-style-name=\"ce1\""), std::string::npos);
  // Rows differ from columns here: with the default style they leave the attribute out instead of
  // naming "Default".
  for (std::size_t r = 1; r < rows.size(); ++r)
    EXPECT_EQ(rows[r].find("default-cell-style-name"), std::string::npos) << rows[r];
  for (const char* dangling : {"\"ce2\"", "\"ce1000\"", "\"ce2147483647\""})
    EXPECT_EQ(content.find(dangling), std::string::npos) << dangling;
  const std::string sml = SpreadsheetMLOf(workbook);
  // Style 1 is written as s21, so s22 would be the missing style 2.
  EXPECT_EQ(sml.find("ss:StyleID=\"s22\""), std::string::npos);
  EXPECT_NE(sml.find("ss:StyleID=\"s21\""), std::string::npos);
}

TEST(HostileEnumerations, ValuesOutsideTheirEnumerationAreTheDefault) {
  struct Case {
    const char* what;
    std::function<int(TKelvane&)> setAndGet;  // sets an outside value, returns what is held
    int expected;
    const char* attribute;  // the SpreadsheetML attribute that must not be empty
  };
  // The explicit return types matter: without them the lambdas would return copies, and the
  // setters would not reach the workbook.
  auto style = [](TKelvane& w) -> TKStyle& { return w.Styles().Items(0); };
  auto cell = [](TKelvane& w) -> TKCell& { return *w.Sheets().Sheet(0)->Cell(0, 0); };
  const Case cases[] = {
      {"cell type 99",
       [&](TKelvane& w) {
         cell(w).SetCellType(static_cast<TKCellType>(99));
         return static_cast<int>(cell(w).CellType());
       },
       KLString, "ss:Type"},
      {"cell type -1",
       [&](TKelvane& w) {
         cell(w).SetCellType(static_cast<TKCellType>(-1));
         return static_cast<int>(cell(w).CellType());
       },
       KLString, "ss:Type"},
      {"horizontal 1000",
       [&](TKelvane& w) {
         style(w).Alignment().SetHorizontal(static_cast<TKHorizontalAlignment>(1000));
         return static_cast<int>(style(w).Alignment().Horizontal());
       },
       KHAutomatic, "ss:Horizontal"},
      {"vertical 7",
       [&](TKelvane& w) {
         style(w).Alignment().SetVertical(static_cast<TKVerticalAlignment>(7));
         return static_cast<int>(style(w).Alignment().Vertical());
       },
       KVAutomatic, "ss:Vertical"},
      {"line style 77",
       [&](TKelvane& w) {
         style(w).Border().Left().SetLineStyle(static_cast<TKBorderType>(77));
         return static_cast<int>(style(w).Border().Left().LineStyle());
       },
       KLNone, "ss:LineStyle"},
      {"pattern 19",
       [&](TKelvane& w) {
         style(w).SetCellPattern(static_cast<TKCellPattern>(19));
         return static_cast<int>(style(w).CellPattern());
       },
       KPNone, "ss:Pattern"},
      {"pitch 3",
       [&](TKelvane& w) {
         style(w).Font().SetPitch(static_cast<TFontPitch>(3));
         return static_cast<int>(style(w).Font().Pitch());
       },
       fpDefault, "ss:Family"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh workbook per case, with one styled cell, so that the style under test is in use when
    // the documents are written.
    TKelvane workbook;
    workbook.Styles().SetCount(1);
    workbook.Sheets().SetCount(1);
    workbook.Sheets().Sheet(0)->SetColumnCount(1);
    workbook.Sheets().Sheet(0)->SetRowCount(1);
    cell(workbook).SetData("text");
    cell(workbook).SetCellStyle(0);
    EXPECT_EQ(c.setAndGet(workbook), c.expected);
    const std::string sml = SpreadsheetMLOf(workbook);
    // A value without a name in the format could leave an empty attribute behind. Leaving the
    // attribute out altogether passes as well.
    EXPECT_EQ(sml.find(std::string(c.attribute) + "=\"\""), std::string::npos);
    EXPECT_NE(sml.find("<ss:Data ss:Type=\"String\">text</ss:Data>"), std::string::npos);
    EXPECT_EQ(XMLError(ODSMembersOf(workbook)["styles.xml"]), "");
    EXPECT_EQ(XMLError(hostile::XLSXPartsOf(workbook)["xl/styles.xml"]), "");
  }
}

// Which texts of a number cell are numbers; all others are written as text.
TEST(HostileNumbers, OnlyNumberTextsAreWrittenAsNumbers) {
  struct Case {
    const char* data;
    bool number;
  };
  // Either a dot or a comma serves as the decimal separator, but not both, and spaces around the
  // number and an empty text are accepted. "nan", "inf" and "0x10" are refused although the C
  // function strtod reads them, and "1e999" because it exceeds the range of a double.
  const Case cases[] = {
      {"1.5", true},    {"-2", true},   {"1,5", true},   {" 3 ", true},   {"1e3", true},
      {"+4", true},     {"", true},     {".5", true},    {"abc", false},  {"nan", false},
      {"NaN", false},   {"inf", false}, {"-inf", false}, {"0x10", false}, {"1.234,5", false},
      {"1e999", false}, {"-", false},   {".", false},    {"1..2", false}, {"--1", false},
      {"12abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(IsNumberData(c.data), c.number);
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    sheet.SetColumnCount(1);
    sheet.SetRowCount(1);
    sheet.Cell(0, 0)->SetCellType(KLNumber);
    sheet.Cell(0, 0)->SetData(c.data);
    EXPECT_EQ(WrittenCellType(*sheet.Cell(0, 0)), c.number ? KLNumber : KLString);
    const std::string sml = SpreadsheetMLOf(workbook);
    const std::string content = ODSMembersOf(workbook)["content.xml"];
    const std::string xlsx = hostile::XLSXPartsOf(workbook)["xl/worksheets/sheet1.xml"];
    // A number is a value of the cell; any other text a shared string.
    EXPECT_EQ(xlsx.find("t=\"s\"") == std::string::npos, c.number) << xlsx;
    if (c.number) {
      EXPECT_NE(content.find("office:value-type=\"float\""), std::string::npos);
      // The SpreadsheetML type is not checked for an empty text, while ODS is expected to state a
      // float for it too.
      if (*c.data != '\0') {
        EXPECT_NE(sml.find("<ss:Data ss:Type=\"Number\">"), std::string::npos);
      }
    } else {
      // The refused texts hold no markup characters, so they can be searched for unescaped.
      EXPECT_NE(sml.find("<ss:Data ss:Type=\"String\">" + std::string(c.data) + "</ss:Data>"),
                std::string::npos);
      // A cell written as text must carry no numeric value, as a reader could take that instead of
      // the text.
      EXPECT_EQ(content.find("office:value="), std::string::npos);
      EXPECT_NE(content.find("office:value-type=\"string\">"), std::string::npos);
      EXPECT_NE(content.find("<text:p>" + std::string(c.data) + "</text:p>"), std::string::npos);
    }
  }
}

TEST(HostileSheets, ASheetWithoutCellsStillHasAColumnARowAndACell) {
  struct Case {
    int32_t columns;
    int32_t rows;
    std::size_t columnTags;
    std::size_t rowTags;
    std::size_t cellTags;
  };
  // A count of zero is written as one. 3 columns without rows give 3 column tags and one row with
  // a single cell, not three; 3 rows without columns give one column tag and 3 rows of one cell
  // each.
  const Case cases[] = {{0, 0, 1, 1, 1}, {3, 0, 3, 1, 1}, {0, 3, 1, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    workbook.Sheets().Sheet(0)->SetColumnCount(c.columns);
    workbook.Sheets().Sheet(0)->SetRowCount(c.rows);
    const std::string content = ODSMembersOf(workbook)["content.xml"];
    EXPECT_EQ(StartTags(content, "table:table-column").size(), c.columnTags);
    EXPECT_EQ(StartTags(content, "table:table-row").size(), c.rowTags);
    EXPECT_EQ(StartTags(content, "table:table-cell").size(), c.cellTags);
  }
}

}  // namespace
}  // namespace kelvane
