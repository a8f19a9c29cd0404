/*
 * Drives the CSV scanner over small literal inputs and compares what it reads with the records
 * written out beside them. ReadAll turns the scanner's stream of single fields back into whole
 * records, and the parameterised cases and the unterminated-quote cases both run through it.
 * Further tests check LineAt, the line number that CsvUnterminatedQuote carries, the counts of
 * MeasureCsv and the scanner's own offset.
 */
#include "tools/csvreader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvane::convert {
namespace {

using Records = std::vector<std::vector<std::string>>;

Records ReadAll(std::string_view text, char delimiter) {
  Records records;
  // The byte-order mark goes before scanning starts; otherwise the quote in BOM"a",b would not be
  // the first byte of its field and would count as text.
  CsvScanner scanner(SkipByteOrderMark(text), delimiter);
  CsvField field;
  // A record is opened only when a field arrives, so empty input gives no record at all, while a
  // single line end gives one record with one empty field.
  bool startRecord = true;
  while (scanner.Next(field)) {
    if (startRecord) records.emplace_back();
    std::string value;
    AppendFieldText(field, value);
    records.back().push_back(value);
    // The flag of this field decides whether the next one opens a new record. After the c of
    // "a,b\nc" there is no next field, so no empty third record appears.
    startRecord = field.lastInRecord;
  }
  return records;
}

struct ReadCase {
  const char* name;
  // The length is taken from the literal up to its first NUL, so an input with a NUL byte inside
  // would need an explicit length.
  std::string_view input;
  char delimiter;
  Records expected;
};

// Break counting follows pairs: the quoted \r\r\n\n\r is CR, CRLF, LF, CR and so four line feeds.
// A quote opens a quoted field only as the first byte of a field, which is why ab"c,d" splits at
// its comma.
const ReadCase kReadCases[] = {
    {"PlainWithFinalLineEnd", "a,b,c\n1,2,3\n", ',', {{"a", "b", "c"}, {"1", "2", "3"}}},
    {"NoFinalLineEnd", "a,b\nc", ',', {{"a", "b"}, {"c"}}},
    {"CrLf", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
    {"LoneCr", "a\rb\r", ',', {{"a"}, {"b"}}},
    {"QuotedDelimiter", "\"x,y\",z\n", ',', {{"x,y", "z"}}},
    {"DoubledQuotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", ',', {{"say \"hi\"", "\""}}},
    // Every kind of line break inside quotes is one line feed, so all formats show one.
    {"LineBreaksInQuotesAreLineFeeds",
     "\"l1\nl2\",\"r1\r\nr2\",\"e\rf\",\"\r\r\n\n\r\",\"x\"\"\ry\"\nnext\n",
     ',',
     {{"l1\nl2", "r1\nr2", "e\nf", "\n\n\n\n", "x\"\ny"}, {"next"}}},
    {"EmptyFields", ",,\na,\n", ',', {{"", "", ""}, {"a", ""}}},
    {"EmptyQuotedField", "\"\",x", ',', {{"", "x"}}},
    {"EmptyLineIsARecord", "a\n\nb\n", ',', {{"a"}, {""}, {"b"}}},
    {"DelimiterAtEndOfInput", "a,", ',', {{"a", ""}}},
    {"QuotedFieldAtEndOfInput", "a,\"b\"", ',', {{"a", "b"}}},
    {"RaggedRows", "a\nb,c,d\ne,f", ',', {{"a"}, {"b", "c", "d"}, {"e", "f"}}},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF\"a\",b\n", ',', {{"a", "b"}}},
    {"ByteOrderMarkLaterKept", "a,\xEF\xBB\xBF\n", ',', {{"a", "\xEF\xBB\xBF"}}},
    {"Tab", "a\tb,c\t\"d\te\"\n", '\t', {{"a", "b,c", "d\te"}}},
    {"Semicolon", "1,5;\"x;y\"\n", ';', {{"1,5", "x;y"}}},
    {"QuoteInsideUnquotedField", "ab\"c,d\"\n", ',', {{"ab\"c", "d\""}}},
    {"TextAfterClosingQuoteKept", "\"ab\"cd,\"e\"\"\"f\n", ',', {{"abcd", "e\"f"}}},
    {"SpaceBeforeQuoteIsText", " \"a\",b", ',', {{" \"a\"", "b"}}},
    {"Utf8Untouched", "Zürich,\"日本\"\n", ',', {{"Zürich", "日本"}}},
    {"EmptyInput", "", ',', {}},
    {"OnlyALineEnd", "\r\n", ',', {{""}}},
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ConvertCsvRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ConvertCsvRead, GivesTheRecords) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadAll(c.input, c.delimiter), c.expected);
}

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertCsvRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertCsvLine, CountsEveryKindOfLineEnd) {
  struct Case {
    std::string_view text;
    std::size_t offset;
    std::size_t line;
  };
  const Case cases[] = {
      {"abc", 0, 1},    {"abc", 3, 1},     {"a\nb", 2, 2},    {"a\r\nb", 3, 2},
      {"a\r\nb", 2, 1}, {"a\rb\rc", 4, 3}, {"\n\n\n", 99, 4}, {"a\r", 2, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineAt(c.text, c.offset), c.line) << c.text << " at " << c.offset;
}

struct UnterminatedCase {
  const char* name;
  std::string_view input;
  std::size_t line;
};

const UnterminatedCase kUnterminatedCases[] = {
    {"FirstField", "\"abc", 1},
    {"AfterCrLf", "a,b\r\nc,\"d\ne", 2},
    {"EndsWithDoubledQuote", "a\n\"x\"\"", 2},
    {"QuoteAloneOnLine", "\"ok\"\n\"\n", 2},
    {"LoneCrCounts", "x\ry\r\"z", 3},
    {"LinesInsideEarlierQuotesCount", "\"a\nb\"\n\"c", 3},
};

void PrintTo(const UnterminatedCase& c, std::ostream* os) {
  *os << c.name;
}

class ConvertCsvUnterminated : public testing::TestWithParam<UnterminatedCase> {};

TEST_P(ConvertCsvUnterminated, NamesTheLineOfTheOpeningQuote) {
  const UnterminatedCase& c = GetParam();
  // EXPECT_THROW would not hand over the exception, so the line is read in a catch clause.
  // MeasureCsv is checked apart because it has to refuse the same input.
  try {
    ReadAll(c.input, ',');
    FAIL() << "no error";
  } catch (const CsvUnterminatedQuote& error) {
    EXPECT_EQ(error.Line(), c.line);
  }
  EXPECT_THROW(MeasureCsv(c.input, ','), CsvUnterminatedQuote);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertCsvUnterminated, testing::ValuesIn(kUnterminatedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Columns are those of the widest record, so "a\nb,c,d\ne,f" is 3 by 3. Breaks and commas inside
// quotes add neither rows nor columns.
TEST(ConvertCsvMeasure, CountsRecordsAndTheWidestRecord) {
  struct Case {
    std::string_view input;
    std::int64_t rows;
    std::int64_t columns;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"a\n\n", 2, 1},
      {"a\nb,c,d\ne,f", 3, 3},
      {"\"x\ny\",\"1,2,3\"\r\n", 1, 2},
  };
  for (const Case& c : cases) {
    const CsvShape shape = MeasureCsv(c.input, ',');
    EXPECT_EQ(shape.rows, c.rows) << c.input;
    EXPECT_EQ(shape.columns, c.columns) << c.input;
  }
}

// The offset may never step back, and it must end at text.size(), here 10, although the last field
// has no line end after it.
TEST(ConvertCsvScanner, OffsetReachesTheEnd) {
  const std::string_view text = "a,\"b\nc\"\r\nd";
  CsvScanner scanner(text, ',');
  CsvField field;
  std::size_t last = 0;
  while (scanner.Next(field)) {
    EXPECT_GE(scanner.Offset(), last);
    last = scanner.Offset();
  }
  EXPECT_EQ(scanner.Offset(), text.size());
}

}  // namespace
}  // namespace kelvane::convert
