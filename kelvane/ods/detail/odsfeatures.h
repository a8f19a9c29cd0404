// The range-based features of the ODS tables: the autofilters as database ranges after the
// tables, the data validations before them, and the validation of each cell.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kelvane/model/sheet.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane::odsdetail {

/// A written sheet and its name in the document.
using TKODSSheetRef = std::pair<const TKSheet*, const std::string*>;

/// 'Sheet name'.A1:'Sheet name'.D20 (a single cell without the second part).
std::string ODSRangeAddress(const std::string& sheetName, const TRect& range);

/// table:database-ranges with one range per autofilter, after the last table.
void WriteODSDatabaseRanges(detail::TKElementWriter& out, const std::vector<TKODSSheetRef>& sheets);

}  // namespace kelvane::odsdetail
