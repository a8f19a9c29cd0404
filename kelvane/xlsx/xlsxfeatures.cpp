// Conditional formats and data validations of a worksheet.
#include <string>

#include "kelvane/formula/formula.h"
#include "kelvane/save/detail/featurevalues.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"

namespace kelvane::xlsx {

using detail::DecimalText;
using detail::kInline;
using detail::TKElementWriter;

namespace {

// Column and row count from zero, so row 9 gives the 10 of "A10". The row is widened before one is
// added, which keeps the largest int32_t from overflowing.
std::string Cell(int32_t column, int32_t row) {
  return ColumnLetters(column, true) + DecimalText(int64_t{row} + 1);
}

// "A1:A10 C1": the ranges of a sqref.
std::string Sqref(const TKRanges& ranges) {
  std::string text;
  for (const TRect& range : ranges) {
    if (!text.empty()) text += ' ';
    text += Cell(range.Left, range.Top);
    // Right and Bottom are inclusive, so equal corners mean a single cell, which is written
    // without a colon. Columns 0 to 0 and rows 0 to 9 give "A1:A10".
    if (range.Left != range.Right || range.Top != range.Bottom)
      text += ":" + Cell(range.Right, range.Bottom);
  }
  return text;
}

// A value or a formula as the format's formula elements hold it: A1 without "=", seen from
// the first cell of the ranges.
std::string FormulaText(const std::string& value, const TKRanges& ranges) {
  // A plain value passes unchanged. A formula's relative references are worked out from the base
  // cell, and the reader shifts them for the other cells, so the base must come from the same
  // ranges that go into sqref.
  if (!detail::IsFormula(value)) return value;
  const TRect base = detail::BaseCell(ranges);
  return FormulaToA1(value, base.Left, base.Top);
}

const char* ValidationTypeName(TKValidationType type) {
  switch (type) {
    case KDVList:
      return "list";
    case KDVWhole:
      return "whole";
    case KDVDecimal:
      return "decimal";
    case KDVDate:
      return "date";
    case KDVTime:
      return "time";
    case KDVTextLength:
      return "textLength";
    // Takes KDVCustom and any type without a case of its own.
    default:
      return "custom";
  }
}

// Tells whether an operator needs a second operand; validations and conditional rules both go by
// it.
bool TakesTwo(TKCompareOperator op) {
  return op == KCBetween || op == KCNotBetween;
}

void WriteValidation(TKElementWriter& out, const TKDataValidation& v) {
  static const std::string kOne = "1";
  // A list and a custom formula compare nothing, so they get neither an operator nor a second
  // formula, whatever the object holds in those fields.
  const bool compared = v.Type != KDVList && v.Type != KDVCustom;
  const bool error = v.ShowErrorAlert;
  // An attribute with a third member is written only if that member is true. The stop style and
  // the operator "between" are the format's defaults and are left out.
  out.Start("dataValidation",
            {{"type", ValidationTypeName(v.Type)},
             {"errorStyle", v.ErrorStyle == KDVWarning ? "warning" : "information",
              v.ErrorStyle != KDVStop},
             {"operator", CompareOperatorName(v.Operator), compared && v.Operator != KCBetween},
             {"allowBlank", kOne, v.AllowBlank},
             // The attribute hides the in-cell list.
             {"showDropDown", kOne, v.Type == KDVList && !v.ShowDropDown},
             {"showInputMessage", kOne, v.ShowInputMessage},
             {"showErrorMessage", kOne, error},
             {"errorTitle", v.ErrorTitle, !v.ErrorTitle.empty()},
             {"error", v.ErrorMessage, !v.ErrorMessage.empty()},
             {"promptTitle", v.InputTitle, !v.InputTitle.empty()},
             {"prompt", v.InputMessage, !v.InputMessage.empty()},
             {"sqref", Sqref(v.Ranges)}},
            kInline);
  // Literal values win over Formula1. A list without them falls through to Formula1, for instance
  // a reference to the cells that hold the choices.
  if (v.Type == KDVList && !v.ListValues.empty()) {
    out.Element("formula1", detail::CommaListText(v.ListValues), kInline);
  } else {
    out.Element("formula1", FormulaText(detail::ValidationOperand(v.Type, v.Formula1), v.Ranges),
                kInline);
    // A Formula2 left over from another operator is dropped here, since only the between operators
    // read it.
    if (compared && TakesTwo(v.Operator))
      out.Element("formula2", FormulaText(detail::ValidationOperand(v.Type, v.Formula2), v.Ranges),
                  kInline);
  }
  out.End();
}

// The first cell of the ranges in A1, for the formulas a rule type implies.
std::string FirstCell(const TKRanges& ranges) {
  // Uses the same base cell as FormulaText, so an implied formula and one given by the user are
  // relative to the same place.
  const TRect base = detail::BaseCell(ranges);
  return Cell(base.Left, base.Top);
}

// A text rule's quoted text, its quotes doubled.
std::string Quoted(const std::string& text) {
  // Doubling is how a formula escapes a quote: say "hi" becomes "say ""hi""", and an empty text
  // becomes a pair of quotes.
  std::string out = "\"";
  for (const char ch : text)
    out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The format's rgb value begins with the alpha byte; FF makes the color opaque.
void WriteColor(TKElementWriter& out, TGraphicsColor color) {
  out.Empty("color", {{"rgb", "FF" + ColorToHex(color)}}, kInline);
}

// The ranges must be those of the enclosing conditionalFormatting element, because formulas are
// made relative to their first cell. The priority is the one worked out for the whole sheet, not
// rule.Priority.
void WriteRule(TKElementWriter& out, const TKConditionalRule& rule, const TKRanges& ranges,
               int32_t priority, TKCellFormats& formats) {
  static const std::string kOne = "1";
  // Color scales, data bars and icon sets bring their own look, so they refer to no differential
  // format. For them DifferentialFormat is not even called, which keeps an unused format from
  // being asked for.
  const bool formatted =
      rule.Type != KCFColorScale && rule.Type != KCFDataBar && rule.Type != KCFIconSet;
  const std::string dxf = formatted ? DecimalText(formats.DifferentialFormat(rule.Format)) : "";
  const std::string first = FirstCell(ranges);
  std::string type;
  std::string op;
  std::string text;
  std::vector<std::string> formulas;
  switch (rule.Type) {
    case KCFCellValue:
      type = "cellIs";
      op = CompareOperatorName(rule.Operator);
      formulas.push_back(FormulaText(rule.Formula1, ranges));
      if (TakesTwo(rule.Operator)) formulas.push_back(FormulaText(rule.Formula2, ranges));
      break;
    case KCFFormula:
      type = "expression";
      formulas.push_back(FormulaText(rule.Formula1, ranges));
      break;
    case KCFContainsText:
      type = "containsText";
      op = "containsText";
      text = rule.Text;
      // SEARCH gives an error when the text is not found, so the rule holds when there is none.
      // For the text "ab" and first cell B2 the formula is NOT(ISERROR(SEARCH("ab",B2))).
      formulas.push_back("NOT(ISERROR(SEARCH(" + Quoted(rule.Text) + "," + first + ")))");
      break;
    case KCFBeginsWith:
      type = "beginsWith";
      op = "beginsWith";
      text = rule.Text;
      formulas.push_back("LEFT(" + first + "," +
                         DecimalText(static_cast<int64_t>(rule.Text.size())) +
                         ")=" + Quoted(rule.Text));
      break;
    case KCFEndsWith:
      type = "endsWith";
      op = "endsWith";
      text = rule.Text;
      formulas.push_back("RIGHT(" + first + "," +
                         DecimalText(static_cast<int64_t>(rule.Text.size())) +
                         ")=" + Quoted(rule.Text));
      break;
    case KCFDuplicate:
      type = "duplicateValues";
      break;
    case KCFUnique:
      type = "uniqueValues";
      break;
    case KCFTop:
      // The type is called top10 for any rank. The rank itself, percent and bottom are attributes
      // below, so the lowest 5 percent is also a top10 rule.
      type = "top10";
      break;
    case KCFAboveAverage:
      type = "aboveAverage";
      break;
    case KCFColorScale:
      type = "colorScale";
      break;
    case KCFDataBar:
      type = "dataBar";
      break;
    case KCFIconSet:
      type = "iconSet";
      break;
  }
  const std::string rank = DecimalText(rule.Rank);
  // The conditions keep fields of other rule types out of the element, such as a rank on a text
  // rule. aboveAverage is true by default in the format, so it is written only as "0", for a rule
  // on values below the average.
  out.Start("cfRule",
            {{"type", type},
             {"dxfId", dxf, formatted},
             {"priority", DecimalText(priority)},
             {"stopIfTrue", kOne, rule.StopIfTrue},
             {"aboveAverage", "0", rule.Type == KCFAboveAverage && rule.Below},
             {"percent", kOne, rule.Type == KCFTop && rule.Percent},
             {"bottom", kOne, rule.Type == KCFTop && rule.Bottom},
             {"operator", op, !op.empty()},
             {"text", text, !text.empty()},
             {"rank", rank, rule.Type == KCFTop}},
            kInline);
  // The order counts: for the between operators the first formula is one bound and the second the
  // other. The schema also wants the formulas before a color scale, data bar or icon set.
  for (const std::string& formula : formulas)
    out.Element("formula", formula, kInline);
  if (rule.Type == KCFColorScale) {
    out.Start("colorScale", kInline);
    out.Empty("cfvo", {{"type", "min"}}, kInline);
    // The format wants as many cfvo points as colors, and all the points before the colors. Three
    // colors get a middle point at the 50th percentile; two have just the minimum and maximum.
    // ScaleColors should therefore hold two or three.
    if (rule.ScaleColors.size() == 3)
      out.Empty("cfvo", {{"type", "percentile"}, {"val", "50"}}, kInline);
    out.Empty("cfvo", {{"type", "max"}}, kInline);
    for (const TGraphicsColor color : rule.ScaleColors)
      WriteColor(out, color);
    out.End();
  } else if (rule.Type == KCFDataBar) {
    out.Start("dataBar", kInline);
    // The shortest bar stands for the smallest value in the ranges and the longest for the
    // largest.
    out.Empty("cfvo", {{"type", "min"}}, kInline);
    out.Empty("cfvo", {{"type", "max"}}, kInline);
    WriteColor(out, rule.BarColor);
    out.End();
  } else if (rule.Type == KCFIconSet) {
    // Icons split the values into equal percent bands: 3, 4 or 5 by the set's name.
    const int bands = rule.IconSet[0] >= '3' && rule.IconSet[0] <= '5' ? rule.IconSet[0] - '0' : 3;
    out.Start("iconSet", {{"iconSet", rule.IconSet}}, kInline);
    // Each threshold is the lower edge of a band, rounded down by integer division: three bands
    // start at 0, 33 and 66, four at 0, 25, 50 and 75, five at 0, 20, 40, 60 and 80.
    for (int b = 0; b < bands; ++b)
      out.Empty("cfvo", {{"type", "percent"}, {"val", DecimalText(b * 100 / bands)}}, kInline);
    out.End();
  }
  out.End();
}

}  // namespace

// Validations and conditional rules share these names. The default takes "less or equal" and any
// value without a case, so a new operator needs its own case here.
const char* CompareOperatorName(TKCompareOperator op) {
  switch (op) {
    case KCBetween:
      return "between";
    case KCNotBetween:
      return "notBetween";
    case KCEqual:
      return "equal";
    case KCNotEqual:
      return "notEqual";
    case KCGreater:
      return "greaterThan";
    case KCLess:
      return "lessThan";
    case KCGreaterOrEqual:
      return "greaterThanOrEqual";
    default:
      return "lessThanOrEqual";
  }
}

// Priorities are unique across the sheet: by each rule's Priority, then in the order the
// rules were added.
void WriteConditionalFormats(TKElementWriter& out, const TKSheet& sheet, TKCellFormats& formats) {
  const std::vector<TKConditionalFormat>& conditional = sheet.Features().ConditionalFormats;
  // Pairs a rule's own priority with its place in the walk over all formats, so that the place
  // survives sorting.
  struct Ordered {
    int32_t priority;
    std::size_t order;
  };
  std::vector<Ordered> order;
  // The size is read before the element is added, so the first rule gets place 0, the next 1, and
  // so on across formats.
  for (const TKConditionalFormat& format : conditional)
    for (const TKConditionalRule& rule : format.Rules)
      order.push_back({rule.Priority, order.size()});
  // The sort must be stable: rules with equal priorities keep the order in which they were added.
  std::stable_sort(order.begin(), order.end(),
                   [](const Ordered& a, const Ordered& b) { return a.priority < b.priority; });
  // Turns the sorted list back into a number per rule, counted from 1. Rules with priorities 5, 1
  // and 5 sort to places 1, 0 and 2, so in the order of the walk they get 2, 1 and 3.
  std::vector<int32_t> priorities(order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    priorities[order[i].order] = static_cast<int32_t>(i) + 1;
  // Runs on across formats and must follow the same nested walk as the first loop, or rules would
  // take each other's numbers.
  std::size_t next = 0;
  for (const TKConditionalFormat& format : conditional) {
    out.Start("conditionalFormatting", {{"sqref", Sqref(format.Ranges)}}, kInline);
    for (const TKConditionalRule& rule : format.Rules)
      WriteRule(out, rule, format.Ranges, priorities[next++], formats);
    out.End();
  }
}

void WriteDataValidations(TKElementWriter& out, const TKSheet& sheet) {
  const std::vector<TKDataValidation>& validations = sheet.Features().Validations;
  // The schema wants at least one validation inside the container, so a sheet without any gets no
  // element at all.
  if (validations.empty()) return;
  out.Start("dataValidations", {{"count", DecimalText(static_cast<int64_t>(validations.size()))}},
            kInline);
  for (const TKDataValidation& validation : validations)
    WriteValidation(out, validation);
  out.End();
}

}  // namespace kelvane::xlsx
