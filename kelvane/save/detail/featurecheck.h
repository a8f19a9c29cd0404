// The check of the sheets' range-based features that every save runs before it writes.
#pragma once

#include "kelvane/save/detail/preparedsave.h"

namespace kelvane::detail {

enum class TKFeatureFormat { SpreadsheetML, ODS, XLSX };

/// Raises EKelvaneError, naming the sheet and the range, for the first feature of a sheet
/// the save writes that no file of the format can hold: a range that is inverted or outside
/// the largest sheet (16384 columns, 1048576 rows), a validation or conditional format on no
/// range, validations that share a cell, a filter criterion outside its range or a second
/// one on a column, a count out of bounds, a list too long for the format (255 characters
/// of a comma-separated list in SpreadsheetML and .xlsx) or with a comma in one of its
/// values there. Touches nothing outside.
void CheckSheetFeatures(const TKPreparedSave& save, TKFeatureFormat format);

}  // namespace kelvane::detail
