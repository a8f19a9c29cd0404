// The range-based features of the ODS tables: the autofilters as database ranges after the
// tables, the data validations before them, and the validation of each cell.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kelvane/model/sheet.h"
#include "kelvane/save/rangescanner.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane::odsdetail {

/// A written sheet and its name in the document.
using TKODSSheetRef = std::pair<const TKSheet*, const std::string*>;

/// 'Sheet name'.A1:'Sheet name'.D20 (a single cell without the second part).
std::string ODSRangeAddress(const std::string& sheetName, const TRect& range);

/// The data validations of the written sheets, named val1, val2, ... in sheet order.
class TKODSValidations {
 public:
  explicit TKODSValidations(const std::vector<TKODSSheetRef>& sheets);
  bool Empty() const { return names_.empty(); }
  /// table:content-validations, before the first table.
  void Write(detail::TKElementWriter& out) const;
  /// The ranges of the validations of the sheet at position, each with its index.
  TKRangeScanner Scanner(std::size_t position) const;
  /// The name of validation index of the sheet at position.
  const std::string& Name(std::size_t position, int32_t validation) const;

 private:
  std::vector<TKODSSheetRef> sheets_;
  std::vector<int32_t> first_;  // the first name of each sheet's validations
  std::vector<std::string> names_;
};

/// table:database-ranges with one range per autofilter, after the last table.
void WriteODSDatabaseRanges(detail::TKElementWriter& out, const std::vector<TKODSSheetRef>& sheets);

}  // namespace kelvane::odsdetail
