// The shared feature workbook, saved as .xlsx and read back by openpyxl, pandas and SheetJS:
// each reader shows what the model holds that it understands.
#include <gtest/gtest.h>

#include "kelvane/xlsx/xlsx.h"
#include "tests/support/featureworkbook.h"
#include "tests/support/readers.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using namespace testsupport;

// One entry of a reader's report: key names a sheet, cell or property, and value is the text
// reported for it. The value "<missing>" asserts that the reader reports nothing under that key.
struct Expected {
  const char* key;
  const char* value;
};

class XLSXFeatureReaders : public ::testing::Test {
 protected:
  // Building and saving happen once for the suite. The tests only read the saved file, so they can
  // share it and run in any order.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    TKelvane workbook;
    BuildFeatureWorkbook(workbook);
    // Checked here so that a failed save shows up as such and not merely as missing values in the
    // tests.
    ASSERT_EQ(SaveXLSXToFile(workbook, folder_->File("features.xlsx")), 0);
  }
  // Releases the folder object when the suite ends instead of leaving it to the destruction of
  // statics at program exit.
  static void TearDownTestSuite() { folder_.reset(); }

  // Has the reader open the saved file once and looks up each expected key in its report. Keys a
  // reader reports beyond the list are not compared, so a table needs only what that reader
  // understands.
  static void ExpectRead(Reader reader, std::initializer_list<Expected> expected) {
    const auto items = ReadBack(reader, folder_->File("features.xlsx"));
    // An absent key reads as "<missing>", so this demands that the reader opened the file without
    // a warning. It stands here and not in the tables so that it holds for each reader.
    EXPECT_EQ(ValueOf(items, "!warning"), "<missing>");
    for (const Expected& e : expected)
      EXPECT_EQ(ValueOf(items, e.key), e.value) << e.key;
  }

  static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> XLSXFeatureReaders::folder_;

// The widest of the three tables, covering styles, page setup and protection besides the values.
// Formulas are reported with their equals sign here. Margins are in inches: 0.590551 is 15 mm and
// 1.37795 is 35 mm. The sheet name "Right & <left>" shows that markup characters survive the
// escaping in the XML, and "  padded  " that outer spaces are kept.
TEST_F(XLSXFeatureReaders, Openpyxl) {
  ExpectRead(
      Reader::Openpyxl,
      {
          {"!props.creator", "Ada Author"},
          {"!props.lastModifiedBy", "Lin Last"},
          {"!props.created", "2026-01-02T03:04:05"},
          {"!active", "Features"},
          {"Features!A1.font", "bold,name=Liberation Sans,size=10,color=FF0000FF"},
          {"Features!A1.fill", "solid,FFFFFFCC"},
          {"Features!A1.align", "center,center,"},
          {"Features!A1.border", "left=thin,right=thin,top=thin,bottom=thin"},
          {"Features!B2", "float:3.14159"},
          {"Features!B2.z", "#,##0.00"},
          {"Features!B2.align", "right,None,"},
          {"Features!C2", "bool:True"},
          {"Features!D2", "datetime:2026-01-02T03:04:05"},
          {"Features!D2.z", "yyyy-mm-dd"},
          {"Features!E2.align", "left,top,wrap"},
          {"Features!F2.l", "https://example.org/k?x=1&y=2"},
          {"Features!F2.tip", "Open the example"},
          {"Features!B3", "float:4.14159"},
          {"Features!B3.f", "=B2+1"},
          {"Features!D3.z", "0.0%"},
          {"Features!E3", "str:  padded  "},
          {"Features!F3.f", "=1/0"},
          {"Features!B4.f", "=B3*2"},
          {"Features!C4.c", "Check this\\nplease"},
          {"Features!C4.ca", "Anna"},
          {"Features!D4.c", "Shown on hover"},
          {"Features!C5.font", "italic,underline,strike,name=DejaVu Serif,size=14,color=FFFF0000"},
          {"Features!C5.border", "left=double,right=dotted,top=mediumDashDot,bottom=dashed"},
          {"Features!D5.fill", "mediumGray,FFFF0000"},
          {"Features!E5.align", "justify,bottom,"},
          {"Features!F5.border", "<missing>"},
          {"Features!A9", "float:-2.5"},
          {"Features!merges", "A5:B6"},
          {"Features!E:hidden", "true"},
          {"Features!4:height", "30"},
          {"Features!7:hidden", "true"},
          {"Features!page.orientation", "landscape"},
          {"Features!page.paperSize", "8"},
          {"Features!page.firstPageNumber", "3"},
          {"Features!margin.left", "0.590551"},
          {"Features!margin.bottom", "1.37795"},
          {"Features!margin.header", "0.393701"},
          {"Features!margin.footer", "0.472441"},
          {"Features!header", "Page &P of &N"},
          {"Features!footer", "Footer text"},
          {"Features!tab", "FFFF0000"},
          {"Right & <left>!A2", "int:10"},
          {"Right & <left>!tab", "FF008000"},
          {"Right & <left>!rtl", "true"},
          {"Right & <left>!protected", "true"},
      });
}

// Pandas yields bare values, so the table holds no formats or formulas. B3 must still be 4.14159,
// the result of B2+1 (3.14159 + 1), which therefore has to be stored in the file beside the
// formula. The shape is rows by columns: A9 is in the last row, and F is the sixth column.
TEST_F(XLSXFeatureReaders, Pandas) {
  ExpectRead(Reader::Pandas, {
                                 {"Features!shape", "9x6"},
                                 {"Features!B2", "float:3.14159"},
                                 {"Features!C2", "bool:True"},
                                 {"Features!D2", "datetime:2026-01-02T03:04:05"},
                                 {"Features!E2", "str:Line one\\nLine two"},
                                 {"Features!B3", "float:4.14159"},
                                 {"Features!D3", "float:0.125"},
                                 {"Features!E3", "str:  padded  "},
                                 {"Features!A9", "float:-2.5"},
                                 {"Right & <left>!shape", "2x2"},
                                 {"Right & <left>!B2", "float:-2.5"},
                             });
}

// SheetJS names cell types by a letter: n for numbers, b for booleans, d for dates and e for
// errors. Its formulas come without the equals sign that openpyxl puts in front. F3 checks both
// halves of a failing formula, the error value #DIV/0! and the text 1/0.
TEST_F(XLSXFeatureReaders, SheetJS) {
  ExpectRead(Reader::SheetJS, {
                                  {"Features!B2", "n:3.14159"},
                                  {"Features!B2.z", "#,##0.00"},
                                  {"Features!C2", "b:true"},
                                  {"Features!D2", "d:2026-01-02T03:04:05.000Z"},
                                  {"Features!D2.z", "yyyy-mm-dd"},
                                  {"Features!B3.f", "B2+1"},
                                  {"Features!D3.z", "0.0%"},
                                  {"Features!F3", "e:#DIV/0!"},
                                  {"Features!F3.f", "1/0"},
                                  {"Features!C4.c", "Check this\\nplease"},
                                  {"Features!D4.c", "Shown on hover"},
                                  {"Features!F2.tip", "Open the example"},
                                  {"Features!merges", "A5:B6"},
                                  {"Features!E:hidden", "true"},
                                  {"Features!7:hidden", "true"},
                                  {"Right & <left>!A2", "n:10"},
                              });
}

}  // namespace
}  // namespace kelvane
