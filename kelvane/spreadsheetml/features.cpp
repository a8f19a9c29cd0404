// Autofilter, data validations and conditional formats of a SpreadsheetML worksheet, in the
// Excel namespace the worksheet options use.
#include "kelvane/spreadsheetml/detail/features.h"

#include "kelvane/spreadsheetml/detail/xmlnames.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane::sml {

using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;

namespace {

const std::string kXmlns = "xmlns";

std::string QuotedSheetName(const std::string& name) {
  std::string text = "'";
  for (const char ch : name)
    text += ch == '\'' ? std::string("''") : std::string(1, ch);
  return text + "'";
}

// The names x:Operator takes in filter conditions.
const char* FilterOperatorName(TKCompareOperator op) {
  switch (op) {
    case KCNotEqual:
      return "DoesNotEqual";
    case KCGreater:
      return "GreaterThan";
    case KCLess:
      return "LessThan";
    case KCGreaterOrEqual:
      return "GreaterThanOrEqual";
    case KCLessOrEqual:
      return "LessThanOrEqual";
    default:
      return "Equals";
  }
}

void WriteFilterCondition(TKElementWriter& out, TKCompareOperator op, const std::string& value) {
  out.Empty("AutoFilterCondition", {{"x:Operator", FilterOperatorName(op)}, {"x:Value", value}},
            kOnNewLine);
}

// A column's criterion. The format holds at most two conditions on a column, joined by Or
// for a value list; a list of more values is left out (the buttons stay). Conditions stand
// in an And or Or group even alone, the shape every reader of custom filters takes.
void WriteFilterColumn(TKElementWriter& out, const TKFilterCriterion& criterion) {
  const std::string index = detail::DecimalText(int64_t{criterion.Column} + 1);
  if (criterion.Kind == KFTop) {
    const char* type = criterion.Bottom ? (criterion.Percent ? "BottomPercent" : "Bottom")
                                        : (criterion.Percent ? "TopPercent" : "Top");
    out.Empty(
        "AutoFilterColumn",
        {{"x:Index", index}, {"x:Type", type}, {"x:Value", detail::DecimalText(criterion.Count)}},
        kOnNewLine);
    return;
  }
  if (criterion.Kind == KFValues && criterion.Values.size() > 2) return;
  out.Start("AutoFilterColumn", {{"x:Index", index}, {"x:Type", "Custom"}}, kBlock);
  if (criterion.Kind == KFValues) {
    out.Start(criterion.Values.size() > 1 ? "AutoFilterOr" : "AutoFilterAnd", kBlock);
    for (const std::string& value : criterion.Values)
      WriteFilterCondition(out, KCEqual, value);
  } else {
    out.Start("AutoFilterAnd", kBlock);
    WriteFilterCondition(out, criterion.Operator, criterion.Value);
  }
  out.End();
  out.End();
}

void WriteAutoFilter(TKElementWriter& out, const TKAutoFilter& filter) {
  if (filter.Empty()) return;
  const std::string range = R1C1Range(filter.Range);
  if (filter.Criteria.empty()) {
    out.Empty("AutoFilter", {{"x:Range", range}, {kXmlns, kExcelNamespace}}, kOnNewLine);
    return;
  }
  out.Start("AutoFilter", {{"x:Range", range}, {kXmlns, kExcelNamespace}}, kBlock);
  for (const TKFilterCriterion& criterion : filter.Criteria)
    WriteFilterColumn(out, criterion);
  out.End();
}

}  // namespace

std::string R1C1Range(const TRect& range) {
  const auto cell = [](int32_t column, int32_t row) {
    return "R" + detail::DecimalText(int64_t{row} + 1) + "C" +
           detail::DecimalText(int64_t{column} + 1);
  };
  std::string text = cell(range.Left, range.Top);
  if (range.Left != range.Right || range.Top != range.Bottom)
    text += ":" + cell(range.Right, range.Bottom);
  return text;
}

std::string FilterDatabaseRefersTo(const TKSheet& sheet, const std::string& sheetName) {
  const TKAutoFilter& filter = sheet.Features().AutoFilter;
  if (filter.Empty()) return "";
  return "=" + QuotedSheetName(sheetName) + "!" + R1C1Range(filter.Range);
}

void WriteWorksheetFeatures(TKElementWriter& out, const TKSheet& sheet) {
  WriteAutoFilter(out, sheet.Features().AutoFilter);
}

}  // namespace kelvane::sml
