/*
 * Gathers what a save has to settle about the sheets it writes: whether one of them is visible,
 * which one opens as the active sheet, which defined names go along, and the formula texts of
 * print areas and print titles. The functions share no state and read only the workbook or one
 * sheet's options. Two kinds of number meet here: an index finds a sheet in the workbook, a
 * position counts within the list of written sheets.
 */
#include "kelvane/save/detail/sheetfeatures.h"

#include "kelvane/formula/formula.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane::detail {

namespace {

bool Visible(const TKelvane& workbook, int32_t index) {
  const TKSheet* sheet = workbook.Sheets().Sheet(index);
  return sheet != nullptr && sheet->Visibility() == KSheetVisible;
}

}  // namespace

void CheckSheetFeatures(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                        const TKLSaveStrArray& names) {
  bool anyVisible = false;
  for (const int32_t index : indexes)
    anyVisible = anyVisible || Visible(workbook, index);
  // An empty selection passes here without an error. Otherwise names needs at least one entry too,
  // as its first goes into the message.
  if (!anyVisible && !indexes.empty())
    throw EKelvaneError("every sheet written is hidden ('" + names.front() +
                        "' first); a workbook shows at least one sheet");
}

// The result is a position in indexes, not a sheet index. With indexes {4, 2, 7} and sheet 4
// hidden, a selected sheet 7 gives 2; with no visible sheet selected the first visible one,
// position 1, is taken.
std::size_t ActiveSheetPosition(const TKelvane& workbook, const TKLSaveIntArray& indexes) {
  std::size_t firstVisible = indexes.size();
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (!Visible(workbook, indexes[i])) continue;
    if (workbook.Sheets().Sheet(indexes[i])->Selected()) return i;
    if (firstVisible == indexes.size()) firstVisible = i;
  }
  return firstVisible == indexes.size() ? 0 : firstVisible;
}

std::vector<TKWrittenName> WrittenNames(const TKelvane& workbook, const TKLSaveIntArray& indexes) {
  const TKDefinedNames& names = workbook.DefinedNames();
  std::vector<TKWrittenName> written;
  for (int32_t i = 0; i < names.Count(); ++i)
    if (names.Items(i).Scope == kWorkbookScope) written.push_back({&names.Items(i), -1});
  // Sheet names follow the workbook's in the order of the written sheets and carry the position p.
  // A name whose sheet is not written drops out.
  for (std::size_t p = 0; p < indexes.size(); ++p)
    for (int32_t i = 0; i < names.Count(); ++i)
      if (names.Items(i).Scope == indexes[p])
        written.push_back({&names.Items(i), static_cast<int32_t>(p)});
  return written;
}

namespace {

// Rows count from 0 in the model and from 1 in the text; widening first keeps the addition from
// overflowing.
std::string RowText(int32_t row) {
  return DecimalText(int64_t{row} + 1);
}

}  // namespace

std::string PrintAreaFormula(const std::string& sheetName, const TKSheetOptions& options) {
  if (!options.HasPrintArea()) return {};
  const TRect area = options.PrintArea();
  const std::string sheet = QuotedSheetName(sheetName);
  return "=" + sheet + "!$" + ColumnLetters(area.Left, true) + "$" + RowText(area.Top) + ":$" +
         ColumnLetters(area.Right, true) + "$" + RowText(area.Bottom);
}

std::string PrintTitlesFormula(const std::string& sheetName, const TKSheetOptions& options) {
  const std::string sheet = QuotedSheetName(sheetName);
  std::string out;
  if (options.HasPrintTitleColumns())
    out += sheet + "!$" + ColumnLetters(options.PrintTitleFirstColumn(), true) + ":$" +
           ColumnLetters(options.PrintTitleLastColumn(), true);
  if (options.HasPrintTitleRows()) {
    // Columns and rows together form a union, each part with its own sheet prefix.
    if (!out.empty()) out += ',';
    out += sheet + "!$" + RowText(options.PrintTitleFirstRow()) + ":$" +
           RowText(options.PrintTitleLastRow());
  }
  return out.empty() ? out : "=" + out;
}

std::string PrintTitlesR1C1(const std::string& sheetName, const TKSheetOptions& options) {
  const std::string sheet = QuotedSheetName(sheetName);
  std::string out;
  if (options.HasPrintTitleColumns())
    out += sheet + "!C" + DecimalText(int64_t{options.PrintTitleFirstColumn()} + 1) + ":C" +
           DecimalText(int64_t{options.PrintTitleLastColumn()} + 1);
  if (options.HasPrintTitleRows()) {
    if (!out.empty()) out += ',';
    out += sheet + "!R" + RowText(options.PrintTitleFirstRow()) + ":R" +
           RowText(options.PrintTitleLastRow());
  }
  return out.empty() ? out : "=" + out;
}

}  // namespace kelvane::detail
