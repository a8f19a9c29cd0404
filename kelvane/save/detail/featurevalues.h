// The values and formulas of validations and conditional formats as every writer reads
// them, before each puts them in its notation.
#pragma once

#include <string>

#include "kelvane/model/sheetfeatures.h"

namespace kelvane::detail {

/// A validation's Formula1 or Formula2 as a number or a formula: a date of a KDVDate
/// validation ("2026-01-31") becomes its day number, a time of a KDVTime one ("12:30" or
/// "12:30:15") its fraction of a day; anything else comes back as it is (a number, or a
/// formula with its "=").
std::string ValidationOperand(TKValidationType type, const std::string& value);

/// Whether value is a formula (starts with "=").
inline bool IsFormula(const std::string& value) {
  return !value.empty() && value[0] == '=';
}

/// The first cell of the first range: what relative references are seen from.
inline TRect BaseCell(const TKRanges& ranges) {
  return ranges.empty() ? TRect{0, 0, 0, 0} : ranges.front();
}

/// A list's values as one quoted text: "a,b,c", each quote doubled.
std::string CommaListText(const std::vector<std::string>& values);

}  // namespace kelvane::detail
