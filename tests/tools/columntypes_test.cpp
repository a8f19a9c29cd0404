// Columns typed as a whole by the first reading: which type each column of fields gets,
// and the cells a streamed input then holds.
#include "tools/columntypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sheetbuilder.h"

namespace kelvane::convert {
namespace {

TEST(ColumnTypeFinder, TheFirstTypeEveryFieldFits) {
  struct Case {
    std::vector<std::string_view> fields;
    ColumnType type;
  } cases[] = {
      {{"1", "2.5", "-3e2"}, ColumnType::kNumber},
      {{"01234", "12345"}, ColumnType::kText},  // a zip code with a leading zero
      {{"12345", "01234"}, ColumnType::kText},
      {{"1", "x"}, ColumnType::kText},
      {{"9007199254740993", "1"}, ColumnType::kText},  // no double holds its digits
      {{"2026-03-09", "2026-12-31"}, ColumnType::kDate},
      {{"2026-03-09", "2026-03-09T14:30", "2026-03-09 14:30:05.25"}, ColumnType::kDateTime},
      {{"2026-03-09", "2026-02-30"}, ColumnType::kText},
      {{"2026-03-09", "9.3.2026"}, ColumnType::kText},
      {{"TRUE", "false", "True"}, ColumnType::kBoolean},
      {{"TRUE", "1"}, ColumnType::kText},
      {{"yes", "no"}, ColumnType::kText},
      {{}, ColumnType::kText},
  };
  for (const Case& c : cases) {
    ColumnTypeFinder finder;
    for (const std::string_view field : c.fields)
      finder.Observe(2, field);
    EXPECT_EQ(finder.TypeOf(2), c.type) << (c.fields.empty() ? "" : c.fields.front());
    EXPECT_EQ(finder.TypeOf(0), ColumnType::kText);  // a column without fields
  }
}

TEST(ColumnTypeFinder, FieldsFitTheirType) {
  EXPECT_TRUE(FieldFits(ColumnType::kNumber, "1.5"));
  EXPECT_FALSE(FieldFits(ColumnType::kNumber, "007"));
  EXPECT_TRUE(FieldFits(ColumnType::kDate, "2026-03-09"));
  EXPECT_FALSE(FieldFits(ColumnType::kDate, "2026-03-09T10:00"));
  EXPECT_TRUE(FieldFits(ColumnType::kDateTime, "2026-03-09"));
  EXPECT_TRUE(FieldFits(ColumnType::kBoolean, "fAlSe"));
  EXPECT_TRUE(FieldFits(ColumnType::kText, "anything"));
  EXPECT_EQ(ColumnTypeNamed("datetime"), ColumnType::kDateTime);
  EXPECT_EQ(ColumnTypeNamed("Date"), std::nullopt);
}

CsvReadFunction ReadingOf(std::string_view text) {
  auto position = std::make_shared<std::size_t>(0);
  return [text, position](char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, text.size() - *position);
    std::memcpy(buffer, text.data() + *position, count);
    *position += count;
    return count;
  };
}

// Each cell of the streamed sheet as type, style and data, row by row.
std::vector<std::string> StreamedCells(std::string_view csv, const SheetSettings& settings) {
  TKelvane workbook;
  auto source = std::make_unique<CsvRowSource>(
      "in.csv", [csv] { return ReadingOf(csv); }, settings);
  source->Measure();
  source->SetDateStyles(7, 8);
  TKRowSourceSheet sheet(&workbook, std::move(source));
  std::vector<std::string> cells;
  for (int32_t r = 0; r < sheet.RowCount(); ++r)
    for (int32_t c = 0; c < sheet.ColumnCount(); ++c) {
      const TKCell& cell = *sheet.Cell(c, r);
      cells.push_back(std::to_string(cell.CellType()) + "/" + std::to_string(cell.CellStyle()) +
                      "/" + cell.Data());
    }
  return cells;
}

TEST(ColumnTypes, EveryRowOfAColumnReadsTheSame) {
  const std::string_view csv =
      "zip,qty,day,when,ok\n"
      "01234,1.5,2026-03-09,2026-03-09,TRUE\n"
      "12345,2,2026-03-10,2026-03-10 14:30,false\n"
      ",,,,\n";
  SheetSettings settings;
  settings.columnTypes = true;
  settings.headerStyle = 3;
  const std::string s = std::to_string(KLString), n = std::to_string(KLNumber),
                    d = std::to_string(KLDateTime), b = std::to_string(KLBoolean);
  const std::vector<std::string> expected = {
      // The header stays text, in its style.
      s + "/3/zip", s + "/3/qty", s + "/3/day", s + "/3/when", s + "/3/ok",
      // The zip code of every row stays text; dates take the date styles.
      s + "/-1/01234", n + "/-1/1.5", d + "/7/2026-03-09", d + "/8/2026-03-09", b + "/-1/TRUE",
      s + "/-1/12345", n + "/-1/2", d + "/7/2026-03-10", d + "/8/2026-03-10 14:30", b + "/-1/false",
      // Empty fields stay empty.
      s + "/-1/", s + "/-1/", s + "/-1/", s + "/-1/", s + "/-1/"};
  EXPECT_EQ(StreamedCells(csv, settings), expected);

  // Without column types each field is a number or text on its own.
  settings.columnTypes = false;
  const std::vector<std::string> fieldByField = StreamedCells(csv, settings);
  EXPECT_EQ(fieldByField[10], n + "/-1/12345");
  EXPECT_EQ(fieldByField[7], s + "/-1/2026-03-09");

  // A type given for a column wins; its fields that are no such value stay text.
  settings.columnTypes = true;
  settings.columnTypeOverrides = {ColumnType::kNumber, ColumnType::kText};
  const std::vector<std::string> given = StreamedCells(csv, settings);
  EXPECT_EQ(given[5], s + "/-1/01234");
  EXPECT_EQ(given[10], n + "/-1/12345");
  EXPECT_EQ(given[6], s + "/-1/1.5");
  EXPECT_EQ(given[7], d + "/7/2026-03-09");  // the other columns are still found
}

}  // namespace
}  // namespace kelvane::convert
