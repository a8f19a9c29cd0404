/*
 * Presents rows produced on demand as a sheet, holding one row of cells that is overwritten as the
 * reader moves on. Cell, RowCells and Rows go through MoveTo, which restarts the source if the
 * wanted row lies behind and then has FillNext produce rows one by one up to it. Options of passed
 * rows that differ from a blank row's are kept aside, so Rows can answer for them without a
 * restart. Const methods change this shared state too, so concurrent reads need a lock.
 */
#include "kelvane/model/rowsource.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kelvane {

namespace {

// Sizes are compared exactly: options_ starts as a copy of blankOptions_, so a size the source
// leaves alone is equal to the last bit.
bool SameOptions(const TKRowOptions& a, const TKRowOptions& b) {
  return a.Hidden() == b.Hidden() && a.StyleID() == b.StyleID() && a.Size() == b.Size() &&
         a.AutoFit() == b.AutoFit() && a.PageBreak() == b.PageBreak();
}

}  // namespace

void TKRowSource::FillRowOptions(int32_t /*row*/, TKRowOptions& /*options*/) {}

bool TKRowSource::Restart() {
  return false;
}

TKRowSourceSheet::TKRowSourceSheet(TKelvane* workbook, std::unique_ptr<TKRowSource> source)
    : TKSheet(workbook),
      source_(std::move(source)),
      self_(this),
      options_(this),
      blankOptions_(this) {
  // Without a source rowCount_ stays 0, so MoveTo returns false before it would use source_.
  if (source_ == nullptr) return;
  rowCount_ = std::max(source_->RowCount(), 0);
  const int32_t columns = std::max(source_->ColumnCount(), 0);
  // The sheet's own columns hold no cells: its rows live here, one at a time.
  TKSheet::SetColumnCount(columns);
  cells_ = std::make_unique<TKCell[]>(static_cast<std::size_t>(columns));
}

TKRowSourceSheet::~TKRowSourceSheet() = default;

void TKRowSourceSheet::Assign(const TPersistent* source) {
  AssignError(source);
}

TKCell* TKRowSourceSheet::Cell(int32_t column, int32_t row) {
  // The column is tested first, so a bad column does not advance or restart the source.
  if (column < 0 || column >= ColumnCount() || !MoveTo(row)) return nullptr;
  return &cells_[static_cast<std::size_t>(column)];
}

const TKCell* TKRowSourceSheet::Cell(int32_t column, int32_t row) const {
  if (column < 0 || column >= ColumnCount() || !MoveTo(row)) return nullptr;
  return &cells_[static_cast<std::size_t>(column)];
}

TKCell* TKRowSourceSheet::RowCells(int32_t row) {
  return const_cast<TKCell*>(std::as_const(*this).RowCells(row));
}

const TKCell* TKRowSourceSheet::RowCells(int32_t row) const {
  if (ColumnCount() == 0 || !MoveTo(row)) return nullptr;
  return cells_.get();
}

TKRowOptions* TKRowSourceSheet::Rows(int32_t index) {
  return const_cast<TKRowOptions*>(std::as_const(*this).Rows(index));
}

const TKRowOptions* TKRowSourceSheet::Rows(int32_t index) const {
  if (index < 0 || index >= rowCount_) return nullptr;
  // The current row, a later one, or any row after a failure goes through MoveTo, which may raise
  // ERowSourceError.
  if (index >= current_ || failed_) {
    MoveTo(index);
    return &options_;
  }
  const auto kept = keptOptions_.find(index);
  if (kept != keptOptions_.end()) return &kept->second;
  // A passed row like a new one; the sizes of the default that was in force.
  return &blankOptions_;
}

// Must not resize: cells_ is allocated once for the source's column count, and Cell checks against
// ColumnCount(). A merged area beyond the grid is therefore stored without growing this sheet.
void TKRowSourceSheet::SetColumnCount(int32_t /*count*/) {}

void TKRowSourceSheet::SetRowCount(int32_t /*count*/) {}

void TKRowSourceSheet::Clear() {}

bool TKRowSourceSheet::MoveTo(int32_t row) const {
  if (row < 0 || row >= rowCount_) return false;
  // With current_ at 5, asking for row 3 restarts the source and fills rows 0 to 3 again. If it
  // cannot restart, PassedRow throws and the two resets are skipped, so the state stays as it was.
  if (failed_ || row < current_) {
    if (!source_->Restart()) PassedRow(row);
    current_ = -1;
    failed_ = false;
  }
  while (current_ < row)
    FillNext();
  return true;
}

void TKRowSourceSheet::FillNext() const {
  // Has to come first: it reads options_, current_ and failed_ as the row being left set them, and
  // all three are overwritten below.
  KeepOptions();
  const int32_t row = current_ + 1;
  static const TKCell blank;
  const auto columns = static_cast<std::size_t>(ColumnCount());
  // From here until the row is complete the sheet holds no valid row.
  failed_ = true;
  current_ = row;
  // The cells are reused, so without this reset a cell the source leaves unset would show the
  // previous row's content.
  for (std::size_t c = 0; c < columns; ++c)
    cells_[c].Assign(&blank);
  // Read again for each row, so a default height changed between rows applies from the next one
  // filled.
  blankOptions_.SetSize(DefaultRowHeight());
  options_.Assign(&blankOptions_);
  source_->FillRowOptions(row, options_);
  source_->FillRow(row, std::span<TKCell>(cells_.get(), columns));
  // Reached only if neither source call threw. Otherwise failed_ stays true with current_ on the
  // broken row, and the next MoveTo, even to that row, restarts or raises.
  failed_ = false;
}

void TKRowSourceSheet::KeepOptions() const {
  if (current_ < 0 || failed_) return;
  if (SameOptions(options_, blankOptions_)) {
    // After a restart the source may leave a row blank that it set before, so the older entry has
    // to go.
    keptOptions_.erase(current_);
    return;
  }
  // try_emplace adds an entry or finds the one from an earlier pass; Assign then overwrites it in
  // both cases.
  keptOptions_.try_emplace(current_, self_).first->second.Assign(&options_);
}

void TKRowSourceSheet::PassedRow(int32_t row) const {
  // Messages count rows from 1: a failure while filling index 3 is reported as row 4.
  if (failed_)
    throw ERowSourceError("sheet '" + Name() + "': the source of its rows failed at row " +
                          std::to_string(current_ + 1) + " and cannot start again");
  throw ERowSourceError("sheet '" + Name() + "': row " + std::to_string(row + 1) +
                        " was asked for after row " + std::to_string(current_ + 1) +
                        ", and the source of its rows cannot start again");
}

}  // namespace kelvane
