/*
 * Keeps a sheet's cells, its row and column options and its two counts in step, and copies one
 * sheet into another. A resize changes the cell store and the matching options table first and the
 * count last, so after it the count describes positions that exist in both. The lookups test an
 * index against the counts before they reach the store or table, which check nothing themselves.
 * The setters that take an index go through those lookups and so do nothing outside the grid.
 */
#include "kelvane/model/sheet.h"

#include <unistd.h>

#include <limits>
#include <new>
#include <utility>

#include "kelvane/model/workbook.h"

namespace kelvane {

namespace {

// Fails at once, with std::bad_alloc, a grid whose cells alone would need more than the
// machine's memory, instead of taking memory until the system stops the process.
void CheckGridFits(int32_t columns, int32_t rows) {
  // Measured once, on the first call. When the system does not tell its memory, the limit is
  // infinity and the test below never fails.
  static const double memory = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize)
                                     : std::numeric_limits<double>::infinity();
  }();
  // Multiplied as doubles because the product can pass the int32_t range: 100000 x 100000 is 1e10
  // cells, about 400 GB at 40 bytes each.
  const double cells = static_cast<double>(columns) * static_cast<double>(rows);
  if (cells * static_cast<double>(sizeof(TKCell)) > memory) throw std::bad_alloc();
}

}  // namespace

// mergeCells_ works on features_.MergedAreas, so features_ has to stay declared before it in the
// class.
TKSheet::TKSheet(TKelvane* workbook)
    : workbook_(workbook),
      rowOptions_(this),
      columnOptions_(this),
      mergeCells_(this, features_.MergedAreas) {
  if (workbook_ != nullptr) sheetOptions_.Assign(&workbook_->DefaultSheetOptions());
}

TKSheet::~TKSheet() = default;

void TKSheet::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKSheet*>(source);
  // The cast gives null for a null source as well as for another type; both end here, before
  // anything has changed.
  if (other == nullptr) AssignError(source);
  if (other == this) return;

  // Sizes come first: the loops below run over this sheet's own counts and write through the
  // unchecked At.
  SetRowCount(other->RowCount());
  SetColumnCount(other->ColumnCount());
  tabColor_ = other->TabColor();
  name_ = other->Name();
  protected_ = other->Protected();
  rightToLeft_ = other->RightToLeft();
  // Defaults reach only indexes added later; rows and columns added above began with the old ones,
  // and the copies below overwrite their options.
  SetDefaultRowHeight(other->DefaultRowHeight());
  SetDefaultColumnWidth(other->DefaultColumnWidth());
  // Options the other sheet has not made are copied as its defaults, without making them.
  if (other->rowOptions_.Count() == rowCount_) {
    rowOptions_.CopyFrom(other->rowOptions_);
  } else {
    // A class that overrides RowCount and Rows can report rows its table does not hold, so each is
    // read through the virtual Rows; SetRows makes an object for every row.
    for (int32_t r = 0; r < rowCount_; ++r)
      SetRows(r, other->Rows(r));
  }
  if (other->columnOptions_.Count() == columnCount_) {
    columnOptions_.CopyFrom(other->columnOptions_);
  } else {
    for (int32_t c = 0; c < columnCount_; ++c)
      SetColumns(c, other->Columns(c));
  }
  // Row by row, as the cells lie.
  for (int32_t r = 0; r < rowCount_; ++r) {
    // Reads go through the virtual Cell, so a source that produces its cells on demand can be
    // copied too.
    for (int32_t c = 0; c < columnCount_; ++c)
      cells_.At(c, r)->Assign(other->Cell(c, r));
  }
  selected_ = other->Selected();
  visibility_ = other->Visibility();
  sheetOptions_.Assign(&other->SheetOptions());
  features_ = other->features_;
  drawings_ = other->Drawings();
}

void TKSheet::SetVisibility(TKSheetVisibility value) {
  if (value == KSheetVisible || value == KSheetHidden || value == KSheetVeryHidden)
    visibility_ = value;
}

TKCell* TKSheet::Cell(int32_t column, int32_t row) {
  if (column < 0 || column >= columnCount_ || row < 0 || row >= rowCount_) return nullptr;
  return cells_.At(column, row);
}

const TKCell* TKSheet::Cell(int32_t column, int32_t row) const {
  if (column < 0 || column >= columnCount_ || row < 0 || row >= rowCount_) return nullptr;
  return cells_.At(column, row);
}

TKCell* TKSheet::RowCells(int32_t row) {
  // Calls the const overload virtually, so an override of that one serves both; the cast is
  // allowed since this object is not const here.
  return const_cast<TKCell*>(std::as_const(*this).RowCells(row));
}

const TKCell* TKSheet::RowCells(int32_t row) const {
  if (columnCount_ == 0 || row < 0 || row >= rowCount_) return nullptr;
  return cells_.RowStart(row);
}

void TKSheet::SetCell(int32_t column, int32_t row, const TKCell* cell) {
  if (TKCell* target = Cell(column, row)) target->Assign(cell);
}

TKColOptions* TKSheet::Columns(int32_t index) {
  if (index < 0 || index >= columnCount_) return nullptr;
  // Get makes the index's own object, whereas the const overload's Find may return the shared
  // default.
  return columnOptions_.Get(index);
}

const TKColOptions* TKSheet::Columns(int32_t index) const {
  if (index < 0 || index >= columnCount_) return nullptr;
  return columnOptions_.Find(index);
}

void TKSheet::SetColumns(int32_t index, const TKColOptions* options) {
  if (TKColOptions* target = Columns(index)) target->Assign(options);
}

TKRowOptions* TKSheet::Rows(int32_t index) {
  if (index < 0 || index >= rowCount_) return nullptr;
  return rowOptions_.Get(index);
}

const TKRowOptions* TKSheet::Rows(int32_t index) const {
  if (index < 0 || index >= rowCount_) return nullptr;
  return rowOptions_.Find(index);
}

void TKSheet::SetRows(int32_t index, const TKRowOptions* options) {
  if (TKRowOptions* target = Rows(index)) target->Assign(options);
}

double TKSheet::ColumnWidths(int32_t index) const {
  // This method is const, so the lookup picks the const overload and reading a width makes no
  // object.
  const TKColOptions* options = Columns(index);
  return options != nullptr ? options->Size() : 0;
}

void TKSheet::SetColumnWidths(int32_t index, double width) {
  TKColOptions* options = Columns(index);
  if (options != nullptr && width >= 0) options->SetSize(width);
}

double TKSheet::RowHeights(int32_t index) const {
  const TKRowOptions* options = Rows(index);
  return options != nullptr ? options->Size() : 0;
}

void TKSheet::SetRowHeights(int32_t index, double height) {
  TKRowOptions* options = Rows(index);
  if (options != nullptr && height >= 0) options->SetSize(height);
}

void TKSheet::SetDefaultColumnWidth(double width) {
  if (width >= 0) defaultColumnWidth_ = Hundredths(ClampRowColSize(width));  // false for NaN too
}

void TKSheet::SetDefaultRowHeight(double height) {
  if (height >= 0) defaultRowHeight_ = Hundredths(ClampRowColSize(height));
}

void TKSheet::SetColumnCount(int32_t count) {
  if (count < 0) return;
  if (count < columnCount_) {
    cells_.SetColumnCount(count);
    columnOptions_.Shrink(count);
  } else {
    CheckGridFits(count, rowCount_);
    // Options grow before the cells because Shrink cannot throw and can undo them. Going from 3 to
    // 5 columns, a failed cell allocation shrinks the table back to 3, which columnCount_ still
    // holds.
    columnOptions_.Grow(count, defaultColumnWidth_);
    try {
      cells_.SetColumnCount(count);
    } catch (...) {
      // Out of memory: back to the old grid, so the invariants still hold.
      columnOptions_.Shrink(columnCount_);
      throw;
    }
  }
  columnCount_ = count;
}

void TKSheet::SetRowCount(int32_t count) {
  if (count < 0) return;
  if (count < rowCount_) {
    cells_.SetRowCount(count);
    rowOptions_.Shrink(count);
  } else {
    CheckGridFits(columnCount_, count);
    rowOptions_.Grow(count, defaultRowHeight_);
    try {
      cells_.SetRowCount(count);
    } catch (...) {
      // rowCount_ is still the old count here, as it is set only after both parts have grown.
      rowOptions_.Shrink(rowCount_);
      throw;
    }
  }
  rowCount_ = count;
}

void TKSheet::Clear() {
  cells_.Clear();
  columnOptions_.Shrink(0);
  rowOptions_.Shrink(0);
  // The counts must drop along with the storage, or the lookups would let an index through to
  // cells that are gone.
  rowCount_ = 0;
  columnCount_ = 0;
}

}  // namespace kelvane
