// Any bytes read as CSV fill a sheet that saves as a well-formed SpreadsheetML document in
// valid UTF-8, with one record per row and every field's text in its cell.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "tools/csvreader.h"
#include "tools/sheetbuilder.h"
#include "tools/utf8.h"
#include "wellformed.h"

using namespace kelvane;
using namespace kelvane::convert;

namespace {

// Aborting is what makes libFuzzer report the input as a failure and keep it. Since the function
// does not return, callers need no code after it.
[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "%s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The upper bound in the draw below is the last index of this array, so the two must change
  // together.
  constexpr char kDelimiters[] = {',', ';', '\t', '|', ' ', 'a', '\0'};
  SheetSettings settings;
  settings.delimiter = kDelimiters[input.ConsumeIntegralInRange<std::size_t>(0, 6)];
  settings.textOnly = input.ConsumeBool();
  settings.literalMarkup = input.ConsumeBool();
  const bool header = input.ConsumeBool();
  // Takes everything left, so it must come after the other draws. The view csv, and the fields
  // scanned from it later, point into this string.
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const std::string_view csv = SkipByteOrderMark(bytes);

  CsvShape shape;
  try {
    shape = MeasureCsv(csv, settings.delimiter);
  } catch (const CsvUnterminatedQuote& error) {
    // An unclosed quote is an accepted outcome, provided that its line lies between 1 and the line
    // on which the text ends. No sheet is filled then.
    if (error.Line() < 1 || error.Line() > LineAt(csv, csv.size())) Fail("line out of range");
    return 0;
  }

  TKelvane workbook;
  if (header) settings.headerStyle = AddHeaderStyle(workbook);
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  const FillReport report = FillSheet(sheet, csv, settings);
  // Measuring and filling go over the same text separately and must agree on its rows and columns.
  if (sheet.RowCount() != shape.rows || sheet.ColumnCount() != shape.columns)
    Fail("the sheet does not have the measured shape");
  // Compares two yes-or-no answers, so both a missed bad sequence and a false report fail.
  if ((report.invalidUtf8 == 0) != (FindInvalidUtf8(csv) == std::string_view::npos))
    Fail("ill-formed UTF-8 not reported");

  // Each unquoted field without markup is its cell's text, as written.
  CsvScanner scanner(csv, settings.delimiter);
  CsvField field;
  int32_t row = 0, column = 0;
  while (scanner.Next(field)) {
    // Quoted fields, possible markup and ill-formed bytes are left out because their cell text may
    // rightly differ from the raw bytes.
    const bool plain = !field.quoted && field.raw.find_first_of("&<") == std::string_view::npos &&
                       FindInvalidUtf8(field.raw) == std::string_view::npos;
    if (plain && sheet.Cell(column, row)->Data() != field.raw)
      Fail("a field's text changed:", std::string(field.raw));
    // Follows the scanner through the sheet: for "a,b" and then "c" on the next line, the cells
    // are (0,0), (1,0) and (0,1), column first.
    if (field.lastInRecord) {
      ++row;
      column = 0;
    } else {
      ++column;
    }
  }

  TMemoryStream stream;
  if (SaveSpreadsheetMLToStream(workbook, &stream) != 0) Fail("the save failed");
  const std::string_view document = stream.Bytes();
  std::string error;
  if (!fuzz::CheckWellFormed(document, error)) Fail("not well-formed:", error);
  // A separate check is needed because CheckWellFormed lets bytes from 0x80 up pass without
  // decoding them.
  if (const std::size_t bad = FindInvalidUtf8(document); bad != std::string_view::npos)
    Fail("ill-formed UTF-8 in the output at", std::to_string(bad));
  return 0;
}
