#pragma once
// A writer's view of one row's cells, read left to right.

#include <cstdint>

#include "kelvane/model/sheet.h"

namespace kelvane::modeldetail {

// Reads straight from the row's storage when the sheet keeps the row in one stretch, which
// spares each cell the sheet's lookup; otherwise through Cell.
class TRowCells {
 public:
  TRowCells(const TKSheet& sheet, int32_t row)
      : sheet_(sheet), row_(row), cells_(sheet.RowCells(row)) {}

  // column inside the grid (not checked).
  const TKCell& operator[](int32_t column) const {
    return cells_ != nullptr ? cells_[column] : *sheet_.Cell(column, row_);
  }

 private:
  const TKSheet& sheet_;
  int32_t row_;
  const TKCell* cells_;
};

}  // namespace kelvane::modeldetail
