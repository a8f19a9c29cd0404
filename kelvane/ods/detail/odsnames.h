// Defined names as named ranges and expressions, and a sheet's print range.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/model/kelvane.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

// table:named-expressions of the names in scope (kWorkbookScope, or a sheet's index), in the
// order of the model; nothing when there are none. Names are based on cell A1 of baseSheet.
void WriteODSNamedExpressions(detail::TKElementWriter& out, const TKelvane& workbook, int32_t scope,
                              const std::string& baseSheet);

// The sheet's print area as a cell range address ("$'My sheet'.$A$1:.$C$10"); empty
// without one.
std::string ODSPrintRange(const std::string& sheetName, const TKSheetOptions& options);

}  // namespace kelvane
