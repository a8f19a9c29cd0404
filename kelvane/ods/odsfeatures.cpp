// Autofilters and data validations of the ODS tables.
#include "kelvane/ods/detail/odsfeatures.h"

#include "kelvane/formula/formula.h"
#include "kelvane/save/detail/featurevalues.h"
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

// KCEqual has no case of its own and comes out through the default, as does any operator a filter
// condition can't express here.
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

// An empty value is kept as text, so comparing with an empty value doesn't become a numeric
// condition.
bool IsNumber(const std::string& text) {
  return !text.empty() && IsNumberData(text);
}

// The number flag marks the value as numeric. Value lists pass false even for entries that look
// like numbers, so these are compared as text.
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
      // A single value stands as a bare condition, while two or more need the enclosing element.
      // The test is repeated after the loop so that Start and End stay paired; an empty list
      // writes nothing.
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
      // The count travels as the value and the kind of selection as the operator: a Count of 10
      // with Percent set and Bottom unset gives "top percent" with the value 10.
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
  // Without criteria the range still shows its filter buttons, but holds no filter element.
  if (filter.Criteria.empty()) {
    out.Empty("table:database-range", attrs, kOnNewLine);
    return;
  }
  out.Start("table:database-range", attrs, kBlock);
  out.Start("table:filter", kBlock);
  // Criteria of different columns must all hold for a row to stay visible. As with the list of
  // values, a single one goes without the wrapper.
  if (filter.Criteria.size() > 1) out.Start("table:filter-and", kBlock);
  for (const TKFilterCriterion& criterion : filter.Criteria)
    WriteCriterion(out, criterion);
  if (filter.Criteria.size() > 1) out.End();
  out.End();
  out.End();
}

}  // namespace

// An apostrophe in the sheet name is doubled inside the quotes, so It's becomes 'It''s'. Rows
// count from zero in the range and from one in the address, so a Top of 2 is written as 3. A range
// of one cell has no colon; otherwise the sheet name is repeated before the second corner.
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

namespace {

// The default stands for KCLessOrEqual. The two between operators need two operands and never get
// here, because ValidationCondition handles them first.
const char* ComparisonText(TKCompareOperator op) {
  switch (op) {
    case KCEqual:
      return "=";
    case KCNotEqual:
      return "!=";
    case KCGreater:
      return ">";
    case KCLess:
      return "<";
    case KCGreaterOrEqual:
      return ">=";
    default:
      return "<=";
  }
}

// A value as OpenFormula: a number as it is, a formula without its "of:=", seen from the
// first cell of the ranges.
std::string OpenFormulaOperand(const std::string& value, const TKRanges& ranges) {
  if (!detail::IsFormula(value)) return value;
  const TRect base = detail::BaseCell(ranges);
  std::string formula = FormulaToOpenFormula(value, base.Left, base.Top);
  // The prefix is cut because the operand lands inside a condition that has its own "of:" in
  // front. A formula that comes back without it is left whole.
  if (formula.rfind("of:=", 0) == 0) formula.erase(0, 4);
  return formula;
}

// Quotes inside the text are doubled, so say "hi" becomes "say ""hi""" in the condition.
std::string QuotedText(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text)
    out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The condition of a validation in the format's grammar, with its "of:" prefix.
std::string ValidationCondition(const TKDataValidation& v) {
  // The value is first adapted to the validation's type and then, if it is a formula, translated.
  // Every operand that isn't an explicit list value passes through here.
  const auto operand = [&v](const std::string& value) {
    return OpenFormulaOperand(detail::ValidationOperand(v.Type, value), v.Ranges);
  };
  if (v.Type == KDVList) {
    // Explicit values win over Formula1. Red and Green give
    // of:cell-content-is-in-list("Red";"Green"), with semicolons between the entries, while a
    // formula stands there alone and unquoted.
    std::string list;
    if (v.ListValues.empty()) {
      list = operand(v.Formula1);
    } else {
      for (const std::string& value : v.ListValues)
        list += (list.empty() ? "" : ";") + QuotedText(value);
    }
    return "of:cell-content-is-in-list(" + list + ")";
  }
  if (v.Type == KDVCustom) return "of:is-true-formula(" + operand(v.Formula1) + ")";
  // Formula2 is read just for these two operators. The text in between is built in any case but
  // used only when two is set.
  const bool two = v.Operator == KCBetween || v.Operator == KCNotBetween;
  const std::string between = v.Operator == KCBetween ? "is-between(" : "is-not-between(";
  // Text length has functions of its own and no type test in front. Operands 1 and 5 give
  // of:cell-content-text-length-is-between(1,5); a single limit gives
  // of:cell-content-text-length()<=5.
  if (v.Type == KDVTextLength) {
    if (two)
      return "of:cell-content-text-length-" + between + operand(v.Formula1) + "," +
             operand(v.Formula2) + ")";
    return std::string("of:cell-content-text-length()") + ComparisonText(v.Operator) +
           operand(v.Formula1);
  }
  // List, custom and text length have returned by now, so the last branch takes whatever type
  // remains as a time.
  const char* kind = v.Type == KDVWhole     ? "cell-content-is-whole-number()"
                     : v.Type == KDVDecimal ? "cell-content-is-decimal-number()"
                     : v.Type == KDVDate    ? "cell-content-is-date()"
                                            : "cell-content-is-time()";
  // The type test and the comparison are joined by "and": a whole number between 1 and 10 becomes
  // of:cell-content-is-whole-number() and cell-content-is-between(1,10).
  if (two)
    return std::string("of:") + kind + " and cell-content-" + between + operand(v.Formula1) + "," +
           operand(v.Formula2) + ")";
  return std::string("of:") + kind + " and cell-content()" + ComparisonText(v.Operator) +
         operand(v.Formula1);
}

void WriteMessageText(TKElementWriter& out, const std::string& text) {
  // One paragraph a line.
  std::size_t start = 0;
  // The comparison includes the size so that a line break at the end still yields its empty
  // paragraph: "a" and a break give two paragraphs. Without a trailing break, start ends up one
  // past the size and the loop stops.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.Element("text:p", text.substr(start, end - start), kOnNewLine);
    start = end + 1;
  }
}

void WriteValidation(TKElementWriter& out, const TKDataValidation& v, const std::string& name,
                     const std::string& sheetName) {
  // This must be the same base cell that OpenFormulaOperand uses, since relative references in the
  // condition are read from the address written here.
  const TRect base = detail::BaseCell(v.Ranges);
  const std::string condition = ValidationCondition(v);
  const std::string address =
      ODSRangeAddress(sheetName, {base.Left, base.Top, base.Left, base.Top});
  TKAttributes& attrs = out.NewList();
  attrs.Add("table:name", name, false);
  attrs.Add("table:condition", condition, false);
  attrs.Add("table:allow-empty-cell", v.AllowBlank ? "true" : "false", false);
  attrs.Add("table:base-cell-address", address, false);
  // The attribute concerns the drop-down of a list, so other types go without it.
  if (v.Type == KDVList)
    attrs.Add("table:display-list", v.ShowDropDown ? "unsorted" : "none", false);
  out.Start("table:content-validation", attrs, kBlock);
  // A message that is switched off but has text is still written, with its display set to false,
  // so the text isn't lost.
  if (v.ShowInputMessage || !v.InputTitle.empty() || !v.InputMessage.empty()) {
    out.Start("table:help-message",
              {{"table:title", v.InputTitle, !v.InputTitle.empty()},
               {"table:display", v.ShowInputMessage ? "true" : "false"}},
              kBlock);
    if (!v.InputMessage.empty()) WriteMessageText(out, v.InputMessage);
    out.End();
  }
  // Written for every validation, even without a title or text, because it also carries the alert
  // style and whether the alert is shown.
  out.Start("table:error-message",
            {{"table:title", v.ErrorTitle, !v.ErrorTitle.empty()},
             {"table:display", v.ShowErrorAlert ? "true" : "false"},
             {"table:message-type", v.ErrorStyle == KDVWarning       ? "warning"
                                    : v.ErrorStyle == KDVInformation ? "information"
                                                                     : "stop"}},
            kBlock);
  if (!v.ErrorMessage.empty()) WriteMessageText(out, v.ErrorMessage);
  out.End();
  out.End();
}

}  // namespace

// Names run on through all sheets, and first_ holds where each sheet's names begin. Sheets with 2,
// 0 and 3 validations give first_ 0, 2, 2 and the names val1 to val5; the third sheet's validation
// 1 is then names_[3], val4.
TKODSValidations::TKODSValidations(const std::vector<TKODSSheetRef>& sheets) : sheets_(sheets) {
  for (const TKODSSheetRef& sheet : sheets_) {
    first_.push_back(static_cast<int32_t>(names_.size()));
    for (std::size_t i = 0; i < sheet.first->Features().Validations.size(); ++i)
      names_.push_back("val" + detail::DecimalText(static_cast<int64_t>(names_.size()) + 1));
  }
}

void TKODSValidations::Write(TKElementWriter& out) const {
  if (names_.empty()) return;
  out.Start("table:content-validations", kBlock);
  for (std::size_t p = 0; p < sheets_.size(); ++p) {
    const std::vector<TKDataValidation>& validations = sheets_[p].first->Features().Validations;
    for (std::size_t i = 0; i < validations.size(); ++i)
      WriteValidation(out, validations[i], Name(p, static_cast<int32_t>(i)), *sheets_[p].second);
  }
  out.End();
}

// Each range carries the index of its validation within the sheet, which is the number that Name
// expects together with the same position. A validation with several ranges adds one item for
// each.
TKRangeScanner TKODSValidations::Scanner(std::size_t position) const {
  std::vector<TKRangeScanner::Item> items;
  const std::vector<TKDataValidation>& validations =
      sheets_[position].first->Features().Validations;
  for (std::size_t i = 0; i < validations.size(); ++i)
    for (const TRect& range : validations[i].Ranges)
      items.push_back({range, static_cast<int32_t>(i)});
  return TKRangeScanner(std::move(items));
}

// Both indexes count from zero and must be in range, as nothing is checked here.
const std::string& TKODSValidations::Name(std::size_t position, int32_t validation) const {
  return names_[static_cast<std::size_t>(first_[position] + validation)];
}

void WriteODSDatabaseRanges(TKElementWriter& out, const std::vector<TKODSSheetRef>& sheets) {
  // The enclosing element is opened at the first filter found, so a workbook without filters gets
  // no empty list.
  bool opened = false;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const TKAutoFilter& filter = sheets[i].first->Features().AutoFilter;
    if (filter.Empty()) continue;
    if (!opened) out.Start("table:database-ranges", kBlock);
    opened = true;
    // The index counts sheets without a filter too, so a filter on the third sheet alone gets a
    // name ending in 2.
    WriteDatabaseRange(out, filter, *sheets[i].second, i);
  }
  if (opened) out.End();
}

}  // namespace kelvane::odsdetail
