/*
 * Checks how CSV text becomes the cells of a sheet: which fields turn into numbers, how large the
 * grid gets, which widths and styles are set, and what happens to ill-formed input. The fixture
 * holds a workbook with one sheet; a test passes CSV text and settings to FillSheet and reads the
 * result back, mostly through Cells, which folds type and text into one string. A header style
 * must be added to the same workbook before its index goes into the settings. Tests without the
 * fixture cover sheet names and text widths.
 */
#include "tools/sheetbuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvane/save/columnfit.h"
#include "tools/csvreader.h"

namespace kelvane::convert {
namespace {

class ConvertFillSheet : public testing::Test {
 protected:
  TKSheet& Sheet() { return *workbook_.Sheets().Sheet(0); }
  // Sheet() dereferences sheet 0, so the workbook must have one before a test body runs.
  void SetUp() override { workbook_.Sheets().SetCount(1); }

  // Each cell as "data" for text and "#data" for a number, row by row.
  std::vector<std::vector<std::string>> Cells() {
    std::vector<std::vector<std::string>> rows;
    for (int32_t r = 0; r < Sheet().RowCount(); ++r) {
      rows.emplace_back();
      for (int32_t c = 0; c < Sheet().ColumnCount(); ++c) {
        // Cell takes the column first and the row second, the reverse of the order in which rows
        // is indexed.
        const TKCell& cell = *Sheet().Cell(c, r);
        rows.back().push_back((cell.CellType() == KLNumber ? "#" : "") + cell.Data());
      }
    }
    return rows;
  }

  TKelvane workbook_;
};

TEST_F(ConvertFillSheet, SizesTheGridToTheWidestRowAndTypesTheCells) {
  // The second line has the most fields, four, and sets the width; shorter rows are filled up with
  // empty text cells. The blank last line counts as a row, which makes four. "007" stays text
  // because a number would lose its leading zeros.
  FillSheet(Sheet(), "name,qty\n\"Smith, J\",3,1e+05,.5\n,007\n\n", {});
  EXPECT_EQ(Sheet().ColumnCount(), 4);
  EXPECT_EQ(Sheet().RowCount(), 4);
  const std::vector<std::vector<std::string>> expected = {
      {"name", "qty", "", ""},
      {"Smith, J", "#3", "#1e+05", "#.5"},
      {"", "007", "", ""},
      {"", "", "", ""},
  };
  EXPECT_EQ(Cells(), expected);
  // The third row supplies two fields only, so this cell is padding; -1 means no style.
  EXPECT_EQ(Sheet().Cell(3, 2)->CellStyle(), -1);
  EXPECT_EQ(Sheet().ColumnWidths(0), 48);  // no header: default widths stay
}

TEST_F(ConvertFillSheet, TextOnlyKeepsNumbersAsText) {
  SheetSettings settings;
  settings.textOnly = true;
  FillSheet(Sheet(), "1,2.5\n", settings);
  EXPECT_EQ(Cells(), (std::vector<std::vector<std::string>>{{"1", "2.5"}}));
}

TEST_F(ConvertFillSheet, OtherDelimiter) {
  SheetSettings settings;
  settings.delimiter = '\t';
  FillSheet(Sheet(), "a,b\t1\n", settings);
  EXPECT_EQ(Cells(), (std::vector<std::vector<std::string>>{{"a,b", "#1"}}));
}

TEST_F(ConvertFillSheet, LiteralMarkupStoresAmpersandsAndTagsAsReferences) {
  SheetSettings settings;
  settings.literalMarkup = true;
  // Only "&" and "<" are replaced, ">" stays. An "&amp;" already in the input becomes "&amp;amp;",
  // so that it shows as typed and not as a bare ampersand.
  FillSheet(Sheet(), "<b>x</b> &amp; y,1<2,plain\n", settings);
  EXPECT_EQ(
      Cells(),
      (std::vector<std::vector<std::string>>{{"&lt;b>x&lt;/b> &amp;amp; y", "1&lt;2", "plain"}}));
  FillSheet(Sheet(), "<b>x</b>\n", {});
  EXPECT_EQ(Sheet().Cell(0, 0)->Data(), "<b>x</b>");
}

TEST_F(ConvertFillSheet, HeaderRowIsBoldTextAndColumnsFitTheLongestText) {
  SheetSettings settings;
  settings.headerStyle = AddHeaderStyle(workbook_);
  const std::string longText(100, 'x');
  FillSheet(Sheet(),
            "2020,Stadt\n"
            "1,Zürich\n"
            "22,\"short\nmuch longer line\"\n"
            "3,," +
                longText + "\n",
            settings);
  ASSERT_EQ(Sheet().ColumnCount(), 3);
  EXPECT_TRUE(workbook_.Styles().Items(settings.headerStyle).Font().Style().Contains(fsBold));
  EXPECT_EQ(Sheet().Cell(0, 0)->CellType(), KLString);  // "2020" is a label here
  EXPECT_EQ(Sheet().Cell(0, 1)->CellType(), KLNumber);
  for (int32_t c = 0; c < 3; ++c)
    EXPECT_EQ(Sheet().Cell(c, 0)->CellStyle(), settings.headerStyle);
  EXPECT_EQ(Sheet().Cell(0, 1)->CellStyle(), -1);

  // Each column fits its widest text as shown: the header's bold, a number's decimal form.
  EXPECT_DOUBLE_EQ(Sheet().ColumnWidths(0), HeaderColumnWidth(TextWidth("2020", 10, true)));
  // A field with a line break counts by its widest line, not by its whole length.
  EXPECT_DOUBLE_EQ(Sheet().ColumnWidths(1), HeaderColumnWidth(TextWidth("much longer line")));
  EXPECT_DOUBLE_EQ(Sheet().ColumnWidths(2), 360);  // 100 characters: the maximum
  // "1e5" is measured as "100000", the form a number cell shows, and not by the three characters
  // in the file.
  FillSheet(Sheet(), "n\n1e5\n", settings);
  EXPECT_DOUBLE_EQ(Sheet().ColumnWidths(0), HeaderColumnWidth(TextWidth("100000")));
}

TEST_F(ConvertFillSheet, FittedWidthsWithoutAHeaderMeasureEveryRowInTheRegularFont) {
  SheetSettings settings;
  // No header style is set here, so the first row is ordinary data: "2020" is a number and nothing
  // is measured in bold.
  settings.fitWidths = true;
  FillSheet(Sheet(), "2020,x\nmuch longer line,\n", settings);
  EXPECT_EQ(Sheet().Cell(0, 0)->CellType(), KLNumber);
  EXPECT_EQ(Sheet().Cell(0, 0)->CellStyle(), -1);
  EXPECT_DOUBLE_EQ(Sheet().ColumnWidths(0), HeaderColumnWidth(TextWidth("much longer line")));
  EXPECT_DOUBLE_EQ(Sheet().ColumnWidths(1), 24);  // the narrowest fit
}

TEST_F(ConvertFillSheet, UnterminatedQuoteLeavesTheSheetUntouched) {
  // The fault lies in the second row, after a complete first one. The sheet must still be 0 by 0,
  // so no row may reach it before the whole input has been read.
  EXPECT_THROW(FillSheet(Sheet(), "a,b\n\"c,d\n", {}), CsvUnterminatedQuote);
  EXPECT_EQ(Sheet().ColumnCount(), 0);
  EXPECT_EQ(Sheet().RowCount(), 0);
}

TEST_F(ConvertFillSheet, EmptyInputGivesAnEmptySheet) {
  SheetSettings settings;
  settings.headerStyle = AddHeaderStyle(workbook_);
  FillSheet(Sheet(), "", settings);
  EXPECT_EQ(Sheet().ColumnCount(), 0);
  EXPECT_EQ(Sheet().RowCount(), 0);
}

TEST_F(ConvertFillSheet, InvalidUtf8IsReplacedAndTheFirstLineReported) {
  const FillReport report =
      FillSheet(Sheet(), "ok,Zürich\n\"two\nlines\",x\xFFy\n\xC3(,\"\xE2\x82\"\n", {});
  // The three pieces are \xFF, a \xC3 that "(" does not continue, and \xE2\x82 without its third
  // byte. The last one is two bytes long but counts once and gives one U+FFFD.
  EXPECT_EQ(report.invalidUtf8, 3u);
  EXPECT_EQ(report.firstInvalidUtf8Line, 3u);  // the quoted field spans lines 2 and 3
  const std::vector<std::vector<std::string>> expected = {
      {"ok", "Zürich"},
      {"two\nlines", "x\uFFFDy"},
      {"\uFFFD(", "\uFFFD"},
  };
  EXPECT_EQ(Cells(), expected);
  EXPECT_EQ(FillSheet(Sheet(), "Zürich,日本\n", {}).invalidUtf8, 0u);

  // A quote between the bytes of "€" does not make them one character once it is taken out:
  // the file is ill-formed there, as a reader that decodes it first sees it.
  const FillReport split = FillSheet(Sheet(), "a,\"x\xE2\x82\"\xAC\n", {});
  // The quote cuts the sequence into \xE2\x82 and a lone \xAC, so there are two replacements.
  EXPECT_EQ(split.invalidUtf8, 2u);
  EXPECT_EQ(split.firstInvalidUtf8Line, 1u);
  EXPECT_EQ(Cells(), (std::vector<std::vector<std::string>>{{"a", "x\uFFFD\uFFFD"}}));
}

TEST(ConvertSheetName, CharactersReadersRefuseAreReplaced) {
  struct Case {
    std::string name;
    std::string safe;
  };
  // An apostrophe is replaced at the start of a name but kept inside it; an empty name stays
  // empty.
  const Case cases[] = {
      {"Sales 2024", "Sales 2024"}, {"a[1]", "a_1_"},         {"*?:", "___"},
      {"in/out\\x", "in_out_x"},    {"'quoted'", "_quoted'"}, {"it's", "it's"},
      {"Zürich", "Zürich"},         {"bad\xFF", "bad\uFFFD"}, {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReaderSafeSheetName(c.name), c.safe) << c.name;
}

TEST_F(ConvertFillSheet, ProgressGrowsAndEndsComplete) {
  struct Recorder : ProgressSink {
    void Advance(std::size_t done, std::size_t total) override { calls.emplace_back(done, total); }
    std::vector<std::pair<std::size_t, std::size_t>> calls;
  } recorder;
  std::string csv;
  // 20,000 lines of 6 bytes make 120,000 bytes, enough input for more than one progress call.
  for (int i = 0; i < 20000; ++i)
    csv += "1,2,3\n";
  FillSheet(Sheet(), csv, {}, &recorder);
  ASSERT_GE(recorder.calls.size(), 2u);
  // Equal neighbours are allowed; progress must only never go back.
  for (std::size_t i = 1; i < recorder.calls.size(); ++i)
    EXPECT_LE(recorder.calls[i - 1].first, recorder.calls[i].first);
  EXPECT_EQ(recorder.calls.back().first, recorder.calls.back().second);
}

TEST(ConvertHeaderWidth, MeasuresTheWidestLineInTheDefaultFont) {
  struct Case {
    std::string_view text;
    double points;
  };
  // Widths add up per character, not per byte: "København" is one K of 6.96 and eight characters
  // of 6.18, the two-byte "ø" among them. "\n", "\r\n" and a lone "\r" all end a line.
  const Case cases[] = {
      {"", 0},
      {"a", 6.18},
      {"iii", 3 * 3.09},
      {"mW", 2 * 10.05},
      {"København", 6.96 + 8 * 6.18},
      {"日本", 2 * 10},         // East Asian wide: a full em
      {"\xFF", 7.73},           // an ill-formed byte counts like an unmeasured character
      {"ab\niii\r\nmm", 20.1},  // the widest line
      {"a\rmm", 20.1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TextWidth(c.text), c.points, 1e-9) << c.text;

  // The column width is the text width plus 8.76 plus 1, in steps of a quarter point and held
  // between 24 and 360. So 56.4 gives 66.16 and then 66.25, and 349 gives 358.76 and then 358.75.
  EXPECT_DOUBLE_EQ(HeaderColumnWidth(0), 24);
  EXPECT_DOUBLE_EQ(HeaderColumnWidth(6.96 + 8 * 6.18), 66.25);  // 56.4 + 8.76 + 1
  EXPECT_DOUBLE_EQ(HeaderColumnWidth(349), 358.75);
  EXPECT_DOUBLE_EQ(HeaderColumnWidth(1e6), 360);
}

}  // namespace
}  // namespace kelvane::convert
