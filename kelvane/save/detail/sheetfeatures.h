// Checks and choices about the sheets' features that every writer makes the same way.
#pragma once

#include <cstddef>

#include "kelvane/model/kelvane.h"
#include "kelvane/save/savehelpers.h"

namespace kelvane::detail {

/// Raises EKelvaneError, before anything is written, for features no format can hold: a
/// workbook whose written sheets are all hidden.
void CheckSheetFeatures(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                        const TKLSaveStrArray& names);

/// The position in indexes of the sheet shown first: the first selected visible one, else
/// the first visible one (0 when every sheet is hidden, which CheckSheetFeatures refuses).
std::size_t ActiveSheetPosition(const TKelvane& workbook, const TKLSaveIntArray& indexes);

}  // namespace kelvane::detail
