// Checks and choices about the sheets' features that every writer makes the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

/// A defined name as a save writes it: the workbook's (position -1), or one of a written
/// sheet, by the sheet's position in the written list (a sheet written twice has its names
/// twice).
struct TKWrittenName {
  const TKDefinedName* name;
  int32_t position;
};

/// The names a save writes, workbook names first, each group in the order of the model.
std::vector<TKWrittenName> WrittenNames(const TKelvane& workbook, const TKLSaveIntArray& indexes);

/// The print area of a sheet as an A1 formula ("='My sheet'!$A$1:$C$10"); empty without
/// one.
std::string PrintAreaFormula(const std::string& sheetName, const TKSheetOptions& options);

/// The print titles of a sheet as an A1 formula, columns first ("=Data!$A:$B,Data!$1:$2");
/// empty without them.
std::string PrintTitlesFormula(const std::string& sheetName, const TKSheetOptions& options);

/// The print titles in R1C1 ("=Data!C1:C2,Data!R1:R2"), empty without them.
std::string PrintTitlesR1C1(const std::string& sheetName, const TKSheetOptions& options);

}  // namespace kelvane::detail
