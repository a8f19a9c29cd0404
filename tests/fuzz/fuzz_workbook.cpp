// A one-cell workbook with arbitrary bytes in every text field always saves as a
// well-formed SpreadsheetML document.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "wellformed.h"

using namespace kelvane;

// The draws below run in a fixed order, so moving one changes what every stored input means. Once
// the bytes run out, FuzzedDataProvider returns empty strings and lowest values, so even empty
// input builds a complete workbook.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  // At least one column, so that cell (0,0) exists. Further columns stay unfilled.
  sheet.SetColumnCount(input.ConsumeIntegralInRange<int32_t>(1, 3));
  sheet.SetRowCount(1);
  // Creates style 0, which the cell refers to and which gets its number format and font name
  // below.
  workbook.Styles().SetCount(1);

  TKCell& cell = *sheet.Cell(0, 0);
  cell.SetCellStyle(0);
  // Types with a value above 4 are not tried unless this range grows.
  cell.SetCellType(static_cast<TKCellType>(input.ConsumeIntegralInRange<int>(0, 4)));
  cell.SetShowComment(input.ConsumeBool());
  cell.SetAlwaysShowComment(input.ConsumeBool());
  cell.SetData(input.ConsumeRandomLengthString(256));
  cell.SetFormula(input.ConsumeRandomLengthString(64));
  cell.SetComment(input.ConsumeRandomLengthString(256));
  cell.SetCommentAuthor(input.ConsumeRandomLengthString(32));
  cell.SetHRef(input.ConsumeRandomLengthString(64));
  cell.SetHRefScreenTip(input.ConsumeRandomLengthString(64));
  sheet.SetName(input.ConsumeRandomLengthString(32));
  sheet.SheetOptions().SetHeaderData(input.ConsumeRandomLengthString(32));
  TKStyle& style = workbook.Styles().Items(0);
  style.SetNumberFormat(input.ConsumeRandomLengthString(32));
  style.Font().SetName(input.ConsumeRandomLengthString(32));
  workbook.DocumentProperties().SetAuthor(input.ConsumeRandomLengthString(32));
  // Must stay the last draw, as it uses up the input; this field alone has no length limit.
  workbook.DocumentProperties().SetCompany(input.ConsumeRemainingBytesAsString());

  TMemoryStream stream;
  if (SaveSpreadsheetMLToStream(workbook, &stream) != 0) std::abort();
  std::string error;
  if (!fuzz::CheckWellFormed(stream.Bytes(), error)) {
    std::fprintf(stderr, "not well-formed: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
