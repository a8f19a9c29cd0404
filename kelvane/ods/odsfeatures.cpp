// Autofilters and data validations of the ODS tables.
#include "kelvane/ods/detail/odsfeatures.h"

#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane::odsdetail {

using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;

namespace {

const std::string kFieldNumber = "table:field-number";
const std::string kOperator = "table:operator";
const std::string kValue = "table:value";
const std::string kDataType = "table:data-type";

const char* FilterOperator(TKCompareOperator op) {
  switch (op) {
    case KCNotEqual:
      return "!=";
    case KCGreater:
      return ">";
    case KCLess:
      return "<";
    case KCGreaterOrEqual:
      return ">=";
    case KCLessOrEqual:
      return "<=";
    default:
      return "=";
  }
}

bool IsNumber(const std::string& text) {
  return !text.empty() && IsNumberData(text);
}

void WriteCondition(TKElementWriter& out, int32_t field, const std::string& op,
                    const std::string& value, bool number) {
  out.Empty("table:filter-condition",
            {{kFieldNumber, detail::DecimalText(field)},
             {kValue, value},
             {kOperator, op},
             {kDataType, "number", number}},
            kOnNewLine);
}

// One column's criterion: a condition, or for a list of several values an Or of them.
void WriteCriterion(TKElementWriter& out, const TKFilterCriterion& criterion) {
  switch (criterion.Kind) {
    case KFValues:
      if (criterion.Values.size() > 1) out.Start("table:filter-or", kBlock);
      for (const std::string& value : criterion.Values)
        WriteCondition(out, criterion.Column, "=", value, false);
      if (criterion.Values.size() > 1) out.End();
      break;
    case KFCompare:
      WriteCondition(out, criterion.Column, FilterOperator(criterion.Operator), criterion.Value,
                     IsNumber(criterion.Value));
      break;
    case KFTop:
      WriteCondition(out, criterion.Column,
                     std::string(criterion.Bottom ? "bottom " : "top ") +
                         (criterion.Percent ? "percent" : "values"),
                     detail::DecimalText(criterion.Count), true);
      break;
  }
}

void WriteDatabaseRange(TKElementWriter& out, const TKAutoFilter& filter,
                        const std::string& sheetName, std::size_t position) {
  // The name the format's own program gives a sheet's unnamed range, so that it stays the
  // sheet's autofilter and no named database range appears.
  const std::string name =
      "__Anonymous_Sheet_DB__" + detail::DecimalText(static_cast<int64_t>(position));
  const std::string address = ODSRangeAddress(sheetName, filter.Range);
  TKAttributes& attrs = out.NewList();
  attrs.Add("table:name", name, false);
  attrs.Add("table:target-range-address", address, false);
  attrs.Add("table:display-filter-buttons", "true", false);
  if (filter.Criteria.empty()) {
    out.Empty("table:database-range", attrs, kOnNewLine);
    return;
  }
  out.Start("table:database-range", attrs, kBlock);
  out.Start("table:filter", kBlock);
  if (filter.Criteria.size() > 1) out.Start("table:filter-and", kBlock);
  for (const TKFilterCriterion& criterion : filter.Criteria)
    WriteCriterion(out, criterion);
  if (filter.Criteria.size() > 1) out.End();
  out.End();
  out.End();
}

}  // namespace

std::string ODSRangeAddress(const std::string& sheetName, const TRect& range) {
  std::string sheet = "'";
  for (const char ch : sheetName)
    sheet += ch == '\'' ? std::string("''") : std::string(1, ch);
  sheet += "'.";
  const auto cell = [](int32_t column, int32_t row) {
    return ColumnLetters(column, true) + detail::DecimalText(int64_t{row} + 1);
  };
  std::string text = sheet + cell(range.Left, range.Top);
  if (range.Left != range.Right || range.Top != range.Bottom)
    text += ":" + sheet + cell(range.Right, range.Bottom);
  return text;
}

void WriteODSDatabaseRanges(TKElementWriter& out, const std::vector<TKODSSheetRef>& sheets) {
  bool opened = false;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const TKAutoFilter& filter = sheets[i].first->Features().AutoFilter;
    if (filter.Empty()) continue;
    if (!opened) out.Start("table:database-ranges", kBlock);
    opened = true;
    WriteDatabaseRange(out, filter, *sheets[i].second, i);
  }
  if (opened) out.End();
}

}  // namespace kelvane::odsdetail
