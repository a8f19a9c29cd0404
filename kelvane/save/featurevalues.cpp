/*
 * Turns the operands and value lists of data validations into the text that is written.
 */
#include "kelvane/save/detail/featurevalues.h"

#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/datetime.h"

namespace kelvane::detail {

std::string ValidationOperand(TKValidationType type, const std::string& value) {
  if (IsFormula(value)) return value;
  TKDateTimeFields fields;
  if (type == KDVDate && ParseDateTime(value, fields))
    return ShortestDecimalText(DateTimeValue(fields));
  if (type == KDVTime) {
    // A time of day alone, read on the day the count starts.
    const std::string text = "1899-12-30T" + value;
    // "06:00:00" becomes 0.25, a quarter of a day. Text that does not parse is returned unchanged.
    if (ParseDateTime(text, fields)) return ShortestDecimalText(DateTimeValue(fields));
  }
  return value;
}

std::string CommaListText(const std::vector<std::string>& values) {
  std::string text = "\"";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    // Quotes are doubled because the whole list stands between quotes: a"b and c give "a""b,c".
    for (const char ch : values[i])
      text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  }
  return text + "\"";
}

}  // namespace kelvane::detail
