// The streamed conversion of a CSV input against FillSheet, the one that holds the input:
// the same cells, widths and reports for every block size, so that records, quoted
// fields, line breaks and byte-order marks cut by a block boundary read the same.
#include "tools/csvstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sheetbuilder.h"

namespace kelvane::convert {
namespace {

// A reading of text from its start, in pieces of at most step bytes.
CsvReadFunction ReadingOf(std::string_view text, std::size_t step) {
  // The position is shared, so copies of the returned function all advance one reading. A second
  // call of ReadingOf starts again at byte 0.
  auto position = std::make_shared<std::size_t>(0);
  return [text, step, position](char* buffer, std::size_t size) {
    // Ten bytes with a step of 4 come as 4, 4 and 2, then 0 for the end. The position never passes
    // the text's size, so the subtraction cannot wrap.
    const std::size_t count = std::min({size, step, text.size() - *position});
    std::memcpy(buffer, text.data() + *position, count);
    *position += count;
    return count;
  };
}

// Each cell as type, style and data, row by row.
std::vector<std::string> Cells(const TKSheet& sheet) {
  std::vector<std::string> cells;
  for (int32_t r = 0; r < sheet.RowCount(); ++r)
    for (int32_t c = 0; c < sheet.ColumnCount(); ++c) {
      // Cell takes the column first, while the loops go row by row, the order of the input itself.
      const TKCell& cell = *sheet.Cell(c, r);
      cells.push_back(std::to_string(cell.CellType()) + "/" + std::to_string(cell.CellStyle()) +
                      "/" + cell.Data());
    }
  return cells;
}

// The bad bytes include a sequence cut short right before its closing quote, and the last field is
// longer than 64 bytes, so even that block size has to cut it.
const char* const kInputs[] = {
    "",
    "a",
    "a,b\n",
    "\xEF\xBB\xBFname,qty\n\"Smith, J\",3,1e+05,.5\n,007\n\n",
    "x\r\ny\rz\r\n\"multi\r\nline\"\"q\"\"\",2\r\n",
    "1,2.5,<b>x</b> &amp; y\n\"a\"\"b\",\"\",\"x\"tail\n,,,\n",
    "bad \xFF byte,ok\nline two \xC3,\"\xE2\x82\"\n",
    "last,without,end",
    "\"a quoted field spanning many bytes, longer than a block, with , and \n inside\"\n1\n",
};

class CsvStream : public testing::TestWithParam<std::size_t> {};

TEST_P(CsvStream, RowsReadTheSameAsFromMemory) {
  for (const bool header : {false, true}) {
    for (const char* input : kInputs) {
      const std::string_view csv(input);
      TKelvane workbook;
      SheetSettings settings;
      settings.literalMarkup = true;
      // The style number belongs to this workbook. The streamed sheet gets the same workbook, so
      // the style numbers in Cells can be compared.
      if (header) settings.headerStyle = AddHeaderStyle(workbook);
      workbook.Sheets().SetCount(1);
      TKSheet& ordinary = *workbook.Sheets().Sheet(0);
      const FillReport expected = FillSheet(ordinary, SkipByteOrderMark(csv), settings);

      const std::size_t step = GetParam();
      // The source takes a function that starts a reading, not a reading, because the input is
      // read more than once: once to measure and again for the cells.
      auto source = std::make_unique<CsvRowSource>(
          "in.csv", [csv, step] { return ReadingOf(csv, step); }, settings, step);
      source->Measure();
      // Moving the pointer into the sheet leaves the object where it is, so this reference still
      // serves for the report below, as long as the sheet lives.
      const CsvRowSource& measured = *source;
      const std::vector<double> widths = measured.HeaderWidths();
      TKRowSourceSheet streamed(&workbook, std::move(source));
      const std::string label =
          "input \"" + std::string(csv) + "\" header " + std::to_string(header);
      // These two must stop the test: with different sizes the cell lists and the widths loop
      // would have nothing sensible to compare.
      ASSERT_EQ(streamed.ColumnCount(), ordinary.ColumnCount()) << label;
      ASSERT_EQ(streamed.RowCount(), ordinary.RowCount()) << label;
      EXPECT_EQ(Cells(streamed), Cells(ordinary)) << label;
      ASSERT_EQ(widths.size(), header ? static_cast<std::size_t>(ordinary.ColumnCount()) : 0u);
      for (std::size_t c = 0; c < widths.size(); ++c)
        EXPECT_EQ(widths[c], ordinary.ColumnWidths(static_cast<int32_t>(c))) << label;
      // Taken after measuring and after reading the cells, yet it must equal the report of
      // FillSheet's single pass, so no bad byte may count twice.
      const FillReport report = measured.Report();
      EXPECT_EQ(report.invalidUtf8, expected.invalidUtf8) << label;
      EXPECT_EQ(report.firstInvalidUtf8Line, expected.firstInvalidUtf8Line) << label;
    }
  }
}

TEST_P(CsvStream, AnUnterminatedQuoteNamesItsLine) {
  const std::string_view csv = "a\nb\r\n\"c\nd,\"e\"\n\"open\nx\ny\n";
  const std::size_t step = GetParam();
  CsvRowSource source(
      "in.csv", [csv, step] { return ReadingOf(csv, step); }, {}, step);
  try {
    source.Measure();
    FAIL() << "measured";
  } catch (const CsvUnterminatedQuote& error) {
    EXPECT_EQ(error.Line(), 5u);
  }
}

TEST(CsvStreamChanges, AnInputThatChangedBetweenTheReadingsIsAnError) {
  // Against the measured two rows of two columns, the second readings have a row too few, a row
  // too many, and equal rows but a wider record.
  for (const std::string_view second : {"a,b\n", "a,b\nc,d\ne\n", "a,b,c\nd\n"}) {
    // Captured by reference and declared before the source and the sheet, so it outlives both.
    int readings = 0;
    auto source = std::make_unique<CsvRowSource>(
        "in.csv",
        [&readings, second] {
          return ReadingOf(readings++ == 0 ? std::string_view("a,b\nc,d\n") : second, 64);
        },
        SheetSettings{});
    source->Measure();
    TKRowSourceSheet sheet(nullptr, std::move(source));
    try {
      // The change may show at the first row or only at the second, so both reads stand inside the
      // try.
      sheet.Cell(0, 0);
      sheet.Cell(0, 1);
      FAIL() << "read \"" << second << "\"";
    } catch (const InputChanged& error) {
      EXPECT_STREQ(error.what(), "in.csv: it changed while it was converted");
    }
  }
}

// The small sizes cut the inputs at different places; the largest takes each input in one block.
INSTANTIATE_TEST_SUITE_P(BlockSizes, CsvStream, testing::Values(4, 5, 7, 13, 64, 1 << 20));

}  // namespace
}  // namespace kelvane::convert
