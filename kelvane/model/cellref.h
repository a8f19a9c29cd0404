// A1 references: a cell's column letters and row number, to and from the model's indexes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kelvane/export.h"

namespace kelvane {

/// "B7" for column 1, row 6 (indexes from 0, as Cell(c, r) takes them); "A1" for 0, 0,
/// "AA10" for 26, 9. Raises EKelvaneError for a negative index.
KELVANE_API std::string A1Reference(int32_t column, int32_t row);
/// Reads an A1 reference into the indexes: column letters in either case, then the row
/// number from 1 without leading zeros; "$" may stand before either part ("$B$7"). false,
/// with column and row unchanged, for anything else or for an index beyond int32_t.
KELVANE_API bool ParseA1Reference(std::string_view text, int32_t& column, int32_t& row);

}  // namespace kelvane
