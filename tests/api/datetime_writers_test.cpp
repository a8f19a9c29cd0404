// One reading of date-time text in every writer: the same Data is a date in each format
// that can hold the day, and text in all of them otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "kelvane/kelvane.h"
#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

struct TDateCase {
  const char* data;
  std::optional<std::string> ods;  // office:date-value; none: a text cell
  std::optional<double> xlsx;      // the serial; none: a shared string
  std::optional<std::string> sml;  // the DateTime text; none: a String
};

const TDateCase kCases[] = {
    {"2026-03-09", "2026-03-09", 46090, "2026-03-09T00:00:00.000"},
    {"2026-03-09T14:30", "2026-03-09T14:30:00", 46090 + 52200 * kSecond, "2026-03-09T14:30:00.000"},
    {"2026-03-09 14:30", "2026-03-09T14:30:00", 46090 + 52200 * kSecond, "2026-03-09T14:30:00.000"},
    {"2026-03-09 14:30:05", "2026-03-09T14:30:05", 46090 + 52205 * kSecond,
     "2026-03-09T14:30:05.000"},
    {"2026-03-09T14:30:05.25", "2026-03-09T14:30:05.25", 46090 + 52205.25 * kSecond,
     "2026-03-09T14:30:05.250"},
    {"1900-02-28", "1900-02-28", 59, "1900-02-28T00:00:00.000"},
    {"1900-03-01T06:00", "1900-03-01T06:00:00", 61.25, "1900-03-01T06:00:00.000"},
    // A time of day alone, on the day the model counts from.
    {"1899-12-30T18:00", "1899-12-30T18:00:00", 0.75, "1899-12-30T18:00:00.000"},
    // Before the first day .xlsx and SpreadsheetML count: a date in ODS only.
    {"1850-06-01", "1850-06-01", std::nullopt, std::nullopt},
    // No date-time anywhere: a fraction of a minute, a day that does not exist, a time zone.
    {"2026-03-09T14:30.5", std::nullopt, std::nullopt, std::nullopt},
    {"2026-02-30", std::nullopt, std::nullopt, std::nullopt},
    {"2026-03-09T14:30:05Z", std::nullopt, std::nullopt, std::nullopt},
    {"9 March 2026", std::nullopt, std::nullopt, std::nullopt},
};

void BuildDateColumn(TKelvane& workbook) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(1);
  sheet.SetRowCount(static_cast<int32_t>(std::size(kCases)));
  for (int32_t row = 0; row < sheet.RowCount(); ++row) {
    sheet.Cell(0, row)->SetData(kCases[row].data);
    sheet.Cell(0, row)->SetCellType(KLDateTime);
  }
}

// The attributes of each table cell of content.xml, in order.
std::vector<std::string> ODSCells(const std::string& content) {
  std::vector<std::string> cells;
  const std::regex cell("<table:table-cell([^>]*)>");
  for (auto it = std::sregex_iterator(content.begin(), content.end(), cell);
       it != std::sregex_iterator(); ++it)
    cells.push_back((*it)[1]);
  return cells;
}

// The attributes and the value of each cell of a worksheet, in order.
std::vector<std::pair<std::string, std::string>> XLSXCells(const std::string& sheet) {
  std::vector<std::pair<std::string, std::string>> cells;
  const std::regex cell("<c ([^>]*)><v>([^<]*)</v></c>");
  for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell);
       it != std::sregex_iterator(); ++it)
    cells.emplace_back((*it)[1], (*it)[2]);
  return cells;
}

// The type and text of each Data element of a SpreadsheetML document, in order.
std::vector<std::pair<std::string, std::string>> SpreadsheetMLData(const std::string& document) {
  std::vector<std::pair<std::string, std::string>> data;
  const std::regex element("<ss:Data ss:Type=\"(\\w+)\"[^>]*>([^<]*)</ss:Data>");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), element);
       it != std::sregex_iterator(); ++it)
    data.emplace_back((*it)[1], (*it)[2]);
  return data;
}

TEST(DateTimeWriters, EveryWriterReadsTheSameTextsAsDates) {
  TKelvane workbook;
  BuildDateColumn(workbook);
  testsupport::TempFolder folder;
  ASSERT_EQ(SaveODSToFolder(workbook, folder.Path()), 0);
  const std::vector<std::string> ods = ODSCells(testsupport::ReadFile(folder.File("content.xml")));
  TMemoryStream stream;
  ASSERT_EQ(SaveXLSXToStream(workbook, &stream), 0);
  const auto xlsx = XLSXCells(
      xlsxtest::ReadPackageBytes(std::string(stream.Bytes())).Part("xl/worksheets/sheet1.xml"));
  TMemoryStream document;
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &document), 0);
  const auto sml = SpreadsheetMLData(std::string(document.Bytes()));
  ASSERT_EQ(sml.size(), std::size(kCases));
  ASSERT_EQ(ods.size(), std::size(kCases));
  ASSERT_EQ(xlsx.size(), std::size(kCases));
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const TDateCase& c = kCases[i];
    SCOPED_TRACE(c.data);
    if (c.ods) {
      EXPECT_NE(ods[i].find("office:date-value=\"" + *c.ods + "\" office:value-type=\"date\""),
                std::string::npos)
          << ods[i];
    } else {
      EXPECT_NE(ods[i].find("office:value-type=\"string\""), std::string::npos) << ods[i];
    }
    if (c.xlsx) {
      EXPECT_EQ(xlsx[i].first.find("t=\""), std::string::npos) << xlsx[i].first;
      EXPECT_NEAR(std::stod(xlsx[i].second), *c.xlsx, 1e-3 * kSecond);
    } else {
      EXPECT_NE(xlsx[i].first.find("t=\"s\""), std::string::npos) << xlsx[i].first;
    }
    if (c.sml) {
      EXPECT_EQ(sml[i], (std::pair<std::string, std::string>("DateTime", *c.sml)));
    } else {
      EXPECT_EQ(sml[i], (std::pair<std::string, std::string>("String", c.data)));
    }
  }
}

}  // namespace
}  // namespace kelvane
