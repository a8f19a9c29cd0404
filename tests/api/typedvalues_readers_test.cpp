// The typed setters as the readers see them: the same values in all three formats, and a
// plain text shown exactly as it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "kelvane/kelvane.h"
#include "tests/support/readers.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ReadBack;
using testsupport::Reader;

constexpr const char* kPlain = "AT&amp;T <B>bold</B> & <3";

void BuildTypedRow(TKelvane& workbook) {
  using namespace std::chrono;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("T");
  sheet.SetColumnCount(6);
  sheet.SetRowCount(1);
  sheet.Cell(0, 0)->SetText(kPlain);
  sheet.Cell(1, 0)->SetNumber(0.1);
  sheet.Cell(2, 0)->SetNumber(-1.0 / 3);
  sheet.Cell(3, 0)->SetInteger(1234567890123);
  sheet.Cell(4, 0)->SetBoolean(true);
  sheet.Cell(5, 0)->SetDateTime(sys_days(2026y / March / 9) + 14h + 30min + 5s);
}

TEST(TypedValuesReaders, EveryFormatHoldsTheValuesAndThePlainText) {
  TKelvane workbook;
  BuildTypedRow(workbook);
  testsupport::TempFolder folder;
  ASSERT_EQ(SaveXLSXToFile(workbook, folder.File("t.xlsx")), 0);
  ASSERT_EQ(SaveODSToFile(workbook, folder.File("t.ods")), 0);
  ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, folder.File("t.xml")), 0);

  for (const char* file : {"t.xlsx", "t.ods", "t.xml"}) {
    SCOPED_TRACE(file);
    const auto cells = ReadBack(Reader::SheetJS, folder.File(file));
    EXPECT_EQ(cells.at("T!A1"), std::string("s:") + kPlain);
    EXPECT_EQ(cells.at("T!B1"), "n:0.1");
    EXPECT_EQ(cells.at("T!C1"), "n:-0.3333333333333333");
    EXPECT_EQ(cells.at("T!D1"), "n:1234567890123");
    EXPECT_EQ(cells.at("T!E1"), "b:true");
    // SheetJS turns an .xlsx serial into a Date a millisecond early; openpyxl reads it exactly.
    EXPECT_EQ(cells.at("T!F1").substr(0, 18), "d:2026-03-09T14:30");
  }
  const auto openpyxl = ReadBack(Reader::Openpyxl, folder.File("t.xlsx"));
  EXPECT_EQ(openpyxl.at("T!A1"), std::string("str:") + kPlain);
  EXPECT_EQ(openpyxl.at("T!F1"), "datetime:2026-03-09T14:30:05");
  const auto pandas = ReadBack(Reader::Pandas, folder.File("t.ods"));
  EXPECT_EQ(pandas.at("T!A1"), std::string("str:") + kPlain);
  EXPECT_EQ(pandas.at("T!B1"), "float:0.1");
  EXPECT_EQ(pandas.at("T!E1"), "bool:True");
}

}  // namespace
}  // namespace kelvane
