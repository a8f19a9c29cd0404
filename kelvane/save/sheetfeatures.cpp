#include "kelvane/save/detail/sheetfeatures.h"

#include "kelvane/toolkit/errors.h"

namespace kelvane::detail {

namespace {

bool Visible(const TKelvane& workbook, int32_t index) {
  const TKSheet* sheet = workbook.Sheets().Sheet(index);
  return sheet != nullptr && sheet->Visibility() == KSheetVisible;
}

}  // namespace

void CheckSheetFeatures(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                        const TKLSaveStrArray& names) {
  bool anyVisible = false;
  for (const int32_t index : indexes)
    anyVisible = anyVisible || Visible(workbook, index);
  if (!anyVisible && !indexes.empty())
    throw EKelvaneError("every sheet written is hidden ('" + names.front() +
                        "' first); a workbook shows at least one sheet");
}

std::size_t ActiveSheetPosition(const TKelvane& workbook, const TKLSaveIntArray& indexes) {
  std::size_t firstVisible = indexes.size();
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (!Visible(workbook, indexes[i])) continue;
    if (workbook.Sheets().Sheet(indexes[i])->Selected()) return i;
    if (firstVisible == indexes.size()) firstVisible = i;
  }
  return firstVisible == indexes.size() ? 0 : firstVisible;
}

}  // namespace kelvane::detail
