// Autofilter, data validations and conditional formats of a SpreadsheetML worksheet, in the
// Excel namespace the worksheet options use.
#include "kelvane/spreadsheetml/detail/features.h"

#include <algorithm>

#include "kelvane/formula/formula.h"
#include "kelvane/save/detail/featurevalues.h"
#include "kelvane/spreadsheetml/detail/xmlnames.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane::sml {

using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;

namespace {

// Shared by the elements below that switch the default namespace to the Excel one, so their
// children need no prefix.
const std::string kXmlns = "xmlns";

// The name is quoted even when it is plain, and an apostrophe inside is doubled: It's becomes
// 'It''s'.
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
    // KCEqual ends here. The between operators have no name of their own in this set, as a
    // condition carries a single value.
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
  // The column number goes from counting at 0 to counting at 1, so column 0 is written as 1.
  const std::string index = detail::DecimalText(int64_t{criterion.Column} + 1);
  if (criterion.Kind == KFTop) {
    // The two flags pick one of four types: Bottom with Percent gives BottomPercent, neither gives
    // Top. The count goes into x:Value, and the element needs no condition inside.
    const char* type = criterion.Bottom ? (criterion.Percent ? "BottomPercent" : "Bottom")
                                        : (criterion.Percent ? "TopPercent" : "Top");
    out.Empty(
        "AutoFilterColumn",
        {{"x:Index", index}, {"x:Type", type}, {"x:Value", detail::DecimalText(criterion.Count)}},
        kOnNewLine);
    return;
  }
  // Tested before the element is started, so a list of three or more values leaves no half-written
  // column behind.
  if (criterion.Kind == KFValues && criterion.Values.size() > 2) return;
  out.Start("AutoFilterColumn", {{"x:Index", index}, {"x:Type", "Custom"}}, kBlock);
  if (criterion.Kind == KFValues) {
    // Two values must be joined by Or, since a cell cannot equal both at once. A single value
    // takes the And group.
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
  // An empty filter writes nothing, whereas a range without criteria below is still a filter and
  // gets its element without children.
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

// Both callers deal with KCBetween before they ask for a name, so the default is not what they
// rely on for it.
const char* QualifierName(TKCompareOperator op) {
  switch (op) {
    case KCNotBetween:
      return "NotBetween";
    case KCEqual:
      return "Equal";
    case KCNotEqual:
      return "NotEqual";
    case KCGreater:
      return "Greater";
    case KCLess:
      return "Less";
    case KCGreaterOrEqual:
      return "GreaterOrEqual";
    case KCLessOrEqual:
      return "LessOrEqual";
    default:
      return "Between";
  }
}

const char* ValidationTypeName(TKValidationType type) {
  switch (type) {
    case KDVList:
      return "List";
    case KDVWhole:
      return "Whole";
    case KDVDecimal:
      return "Decimal";
    case KDVDate:
      return "Date";
    case KDVTime:
      return "Time";
    case KDVTextLength:
      return "TextLength";
    // KDVCustom is covered here, a validation whose formula decides by itself.
    default:
      return "Custom";
  }
}

// A value as the format holds it: a number as it is, a formula in R1C1 without its "=",
// seen from the first cell of the ranges.
std::string Operand(const std::string& value, const TKRanges& ranges) {
  // Numbers and other plain values pass unchanged; only formulas are converted.
  if (!detail::IsFormula(value)) return value;
  const TRect base = detail::BaseCell(ranges);
  // Relative references become offsets from the base cell. Seen from B2 (Left 1, Top 1), =A2
  // refers to the cell one column to the left and becomes RC[-1] once its equals sign is removed.
  std::string formula = FormulaToR1C1(value, base.Left, base.Top);
  if (!formula.empty() && formula[0] == '=') formula.erase(0, 1);
  return formula;
}

// Ranges are joined by commas without spaces, as in R1C1:R3C1,R5C1; no ranges give an empty text.
std::string RangeList(const TKRanges& ranges) {
  std::string text;
  for (const TRect& range : ranges) {
    if (!text.empty()) text += ',';
    text += R1C1Range(range);
  }
  return text;
}

void WriteValidation(TKElementWriter& out, const TKDataValidation& v) {
  out.Start("DataValidation", {{kXmlns, kExcelNamespace}}, kBlock);
  out.Element("Range", RangeList(v.Ranges), kOnNewLine);
  out.Element("Type", ValidationTypeName(v.Type), kOnNewLine);
  // The drop-down flag has a meaning for lists only, so other types ignore it.
  if (v.Type == KDVList && !v.ShowDropDown) out.Empty("ComboHide", kOnNewLine);
  if (v.AllowBlank) out.Empty("UseBlank", kOnNewLine);
  // List and custom validations have no comparison, so whatever their Operator holds must not
  // reach the output.
  const bool compared = v.Type != KDVList && v.Type != KDVCustom;
  // A list with literal values is written from them and its Formula1 is ignored. A list without
  // them falls through to the last branch, which writes Formula1 as the source.
  if (v.Type == KDVList && !v.ListValues.empty()) {
    out.Element("Value", detail::CommaListText(v.ListValues), kOnNewLine);
  } else if (compared && (v.Operator == KCBetween || v.Operator == KCNotBetween)) {
    // Between is the meaning of a Min and Max pair without a Qualifier, so only its opposite is
    // named.
    if (v.Operator == KCNotBetween) out.Element("Qualifier", "NotBetween", kOnNewLine);
    out.Element("Min", Operand(detail::ValidationOperand(v.Type, v.Formula1), v.Ranges),
                kOnNewLine);
    out.Element("Max", Operand(detail::ValidationOperand(v.Type, v.Formula2), v.Ranges),
                kOnNewLine);
  } else {
    if (compared) out.Element("Qualifier", QualifierName(v.Operator), kOnNewLine);
    out.Element("Value", Operand(detail::ValidationOperand(v.Type, v.Formula1), v.Ranges),
                kOnNewLine);
  }
  // The flags are written in the negative: a missing InputHide or ErrorHide means that the message
  // is shown.
  if (!v.ShowInputMessage) out.Empty("InputHide", kOnNewLine);
  if (!v.InputTitle.empty()) out.Element("InputTitle", v.InputTitle, kOnNewLine);
  if (!v.InputMessage.empty()) out.Element("InputMessage", v.InputMessage, kOnNewLine);
  if (!v.ShowErrorAlert) out.Empty("ErrorHide", kOnNewLine);
  // Stop is what a missing ErrorStyle means. Any style other than stop and warning is written as
  // Info.
  if (v.ErrorStyle != KDVStop)
    out.Element("ErrorStyle", v.ErrorStyle == KDVWarning ? "Warn" : "Info", kOnNewLine);
  if (!v.ErrorTitle.empty()) out.Element("ErrorTitle", v.ErrorTitle, kOnNewLine);
  if (!v.ErrorMessage.empty()) out.Element("ErrorMessage", v.ErrorMessage, kOnNewLine);
  out.End();
}

std::string CssColor(TGraphicsColor color) {
  return "#" + ColorToHex(color);
}

// The differential format as the style text of a condition's Format.
std::string FormatStyle(const TKDifferentialFormat& f) {
  std::string style;
  // Puts the separator before every item but the first, so the text neither starts nor ends with a
  // semicolon.
  const auto add = [&style](const std::string& item) {
    if (!style.empty()) style += ';';
    style += item;
  };
  if (f.FontColor != clNone) add("color:" + CssColor(f.FontColor));
  // Bold, Italic, Underline and StrikeOut have three states: negative leaves the cell's own
  // setting alone, 0 switches it off and a positive value switches it on.
  if (f.Bold >= 0) add(f.Bold > 0 ? "font-weight:700" : "font-weight:400");
  if (f.Italic >= 0) add(f.Italic > 0 ? "font-style:italic" : "font-style:normal");
  // Both lines share one CSS property, and a second text-decoration would replace the first, so
  // they are combined into one item. Underline 1 with StrikeOut 0 gives underline; none is written
  // only when neither is on and at least one is explicitly off.
  if (f.Underline > 0 && f.StrikeOut > 0)
    add("text-decoration:underline line-through");
  else if (f.Underline > 0)
    add("text-decoration:underline");
  else if (f.StrikeOut > 0)
    add("text-decoration:line-through");
  else if (f.Underline == 0 || f.StrikeOut == 0)
    add("text-decoration:none");
  if (f.FillColor != clNone) add("background:" + CssColor(f.FillColor));
  // Line types without a case of their own come out as dashed, and the width is the same for every
  // type.
  if (f.Border != KLNone)
    add(std::string("border:.5pt ") +
        (f.Border == KLDouble       ? "double"
         : f.Border == KLDot        ? "dotted"
         : f.Border == KLContinuous ? "solid"
                                    : "dashed") +
        " " + CssColor(f.BorderColor));
  return style;
}

// The first cell of the ranges in R1C1, relative: "RC" is the cell itself.
std::string TextTest(const TKConditionalRule& rule) {
  // The text becomes a string literal of the formula, in which a quote is doubled: a"b turns into
  // "a""b".
  std::string text = "\"";
  for (const char ch : rule.Text)
    text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  text += "\"";
  const std::string length = detail::DecimalText(static_cast<int64_t>(rule.Text.size()));
  switch (rule.Type) {
    case KCFContainsText:
      // SEARCH returns an error when the text is not found, so the rule applies when there is no
      // error.
      return "NOT(ISERROR(SEARCH(" + text + ",RC)))";
    case KCFBeginsWith:
      return "LEFT(RC," + length + ")=" + text;
    // Only KCFEndsWith arrives here, as WriteConditionalFormat passes on no other text rule.
    default:
      return "RIGHT(RC," + length + ")=" + text;
  }
}

// The format holds cell-value and formula conditions, three to a range, the first true one
// applying; text rules become formulas. Rules of other types are left out.
void WriteConditionalFormat(TKElementWriter& out, const TKConditionalFormat& format) {
  std::vector<const TKConditionalRule*> rules;
  // Rules that cannot be written are dropped before sorting and cutting, so they do not use up one
  // of the three places.
  for (const TKConditionalRule& rule : format.Rules)
    if (rule.Type == KCFCellValue || rule.Type == KCFFormula || rule.Type == KCFContainsText ||
        rule.Type == KCFBeginsWith || rule.Type == KCFEndsWith)
      rules.push_back(&rule);
  // The order of the conditions decides which one applies, so the lowest priority number must come
  // first. The stable sort keeps rules of equal priority in the model's order.
  std::stable_sort(rules.begin(), rules.end(),
                   [](const TKConditionalRule* a, const TKConditionalRule* b) {
                     return a->Priority < b->Priority;
                   });
  // Of the priorities 4, 1, 3 and 2, the rules 1, 2 and 3 remain.
  if (rules.size() > 3) rules.resize(3);
  if (rules.empty()) return;
  out.Start("ConditionalFormatting", {{kXmlns, kExcelNamespace}}, kBlock);
  out.Element("Range", RangeList(format.Ranges), kOnNewLine);
  for (const TKConditionalRule* rule : rules) {
    out.Start("Condition", kBlock);
    if (rule->Type == KCFCellValue) {
      // As with validations, Between goes unnamed: two values without a Qualifier already mean it.
      if (rule->Operator != KCBetween)
        out.Element("Qualifier", QualifierName(rule->Operator), kOnNewLine);
      out.Element("Value1", Operand(rule->Formula1, format.Ranges), kOnNewLine);
      if (rule->Operator == KCBetween || rule->Operator == KCNotBetween)
        out.Element("Value2", Operand(rule->Formula2, format.Ranges), kOnNewLine);
    } else if (rule->Type == KCFFormula) {
      out.Element("Value1", Operand(rule->Formula1, format.Ranges), kOnNewLine);
    } else {
      out.Element("Value1", TextTest(*rule), kOnNewLine);
    }
    // Written for every condition, even when the format sets nothing and the style text is empty.
    out.Empty("Format", {{"Style", FormatStyle(rule->Format)}}, kOnNewLine);
    out.End();
  }
  out.End();
}

}  // namespace

std::string R1C1Range(const TRect& range) {
  // The parameters come as column and row, while the text puts the row first: cell(2, 1) gives
  // R2C3.
  const auto cell = [](int32_t column, int32_t row) {
    return "R" + detail::DecimalText(int64_t{row} + 1) + "C" +
           detail::DecimalText(int64_t{column} + 1);
  };
  std::string text = cell(range.Left, range.Top);
  if (range.Left != range.Right || range.Top != range.Bottom)
    text += ":" + cell(range.Right, range.Bottom);
  return text;
}

// Builds on the same range text as WriteAutoFilter, so the hidden name and the AutoFilter element
// cannot disagree about the range.
std::string FilterDatabaseRefersTo(const TKSheet& sheet, const std::string& sheetName) {
  const TKAutoFilter& filter = sheet.Features().AutoFilter;
  if (filter.Empty()) return "";
  return "=" + QuotedSheetName(sheetName) + "!" + R1C1Range(filter.Range);
}

void WriteWorksheetFeatures(TKElementWriter& out, const TKSheet& sheet) {
  const TKSheetFeatures& features = sheet.Features();
  WriteAutoFilter(out, features.AutoFilter);
  for (const TKDataValidation& validation : features.Validations)
    WriteValidation(out, validation);
  for (const TKConditionalFormat& format : features.ConditionalFormats)
    WriteConditionalFormat(out, format);
}

}  // namespace kelvane::sml
