// The range-based features of a SpreadsheetML worksheet: autofilter, data validations and
// conditional formats, written after the worksheet's options.
#pragma once

#include <string>

#include "kelvane/model/sheet.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane::sml {

/// What the worksheet's hidden _FilterDatabase name refers to ("='Sheet'!R1C1:R20C4"), the
/// autofilter's range; "" without one.
std::string FilterDatabaseRefersTo(const TKSheet& sheet, const std::string& sheetName);

/// AutoFilter, DataValidation and ConditionalFormatting elements, after WorksheetOptions.
void WriteWorksheetFeatures(detail::TKElementWriter& out, const TKSheet& sheet);

/// "R2C3" or "R1C1:R20C4" (absolute, 1-based).
std::string R1C1Range(const TRect& range);

}  // namespace kelvane::sml
