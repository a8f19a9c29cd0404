// A sheet whose cells are produced row by row while it is written, without holding the grid.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "kelvane/export.h"
#include "kelvane/model/rowcol.h"
#include "kelvane/model/sheet.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {

/// Raised by a TKRowSourceSheet asked for a row it has already passed (when its source
/// cannot start again), or for any row after its source failed.
class KELVANE_API ERowSourceError : public EKelvaneError {
 public:
  using EKelvaneError::EKelvaneError;
};

/// Produces the rows of a TKRowSourceSheet. The sheet asks for the rows in ascending
/// order, each once, starting at row 0; after Restart it starts at row 0 again.
class KELVANE_API TKRowSource {
 public:
  virtual ~TKRowSource() = default;

  /// The sheet's size, read once when the sheet is created.
  virtual int32_t ColumnCount() const = 0;
  virtual int32_t RowCount() const = 0;

  /// Fills the cells of row, one per column. They arrive blank (as a new TKCell is); what
  /// the source sets is written. The cells are valid only during the call.
  virtual void FillRow(int32_t row, std::span<TKCell> cells) = 0;
  /// Sets the options of row (height, style, visibility, page break) before its cells are
  /// filled. They arrive as the sheet's new rows are: DefaultRowHeight, no style, shown.
  /// The default leaves them so.
  virtual void FillRowOptions(int32_t row, TKRowOptions& options);
  /// Goes back to row 0, so that the sheet can be written again; false (the default) when
  /// the source can produce its rows only once.
  virtual bool Restart();
};

/// A sheet whose cells come from a TKRowSource while a writer reads them: only the current
/// row exists, so a sheet of any number of rows takes the memory of one row. Every writer
/// of the library reads such a sheet's rows once, in order; a program that adds it to a
/// workbook (TKSheets::Add) and saves gets the same file as from an ordinary sheet with
/// the same contents.
///
/// Cell(c, r) and Rows(r) for a row after the current one fill the rows up to r; for an
/// earlier row, Cell restarts the source and fills again from row 0, or raises
/// ERowSourceError when the source cannot restart: it never answers with another row's
/// cell. Rows(r) for an earlier row answers from what the sheet keeps: the options of every
/// row that differs from a new row, so that page breaks, heights and styles of passed rows
/// stay known (a source whose every row differs makes the sheet hold one options object per
/// row). A pointer from Cell or Rows is valid until the sheet moves to another row.
///
/// Such a sheet serves one save at a time: every writer of the library holds LockForSave
/// for the length of its save, so a second save of the same workbook on another thread
/// waits until the first is done, then reads the rows again from row 0 (which needs a
/// source that can restart). Reading the sheet from two threads outside the writers is
/// the caller's to order.
///
/// The shape is the source's: SetColumnCount, SetRowCount and Clear change nothing.
/// Columns, column widths, merged areas, sheet options and the flags are the sheet's own,
/// set as on any sheet. Assign onto a row-source sheet is refused (EConvertError); copying
/// one into an ordinary sheet with Assign reads the source once per column, so it needs a
/// source that can restart.
class KELVANE_API TKRowSourceSheet : public TKSheet {
 public:
  /// Takes the source; a missing source gives a 0 x 0 sheet. Columns are created at once,
  /// DefaultColumnWidth wide.
  TKRowSourceSheet(TKelvane* workbook, std::unique_ptr<TKRowSource> source);
  ~TKRowSourceSheet() override;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKRowSourceSheet"; }
  bool StreamsRows() const override { return true; }

  TKRowSource* Source() { return source_.get(); }
  const TKRowSource* Source() const { return source_.get(); }
  /// The row whose cells the sheet holds; -1 before the first.
  int32_t CurrentRow() const { return current_; }

  TKCell* Cell(int32_t column, int32_t row) override;
  const TKCell* Cell(int32_t column, int32_t row) const override;
  /// The current row's cells once the sheet has moved to row (as Cell does), until it
  /// moves to another.
  TKCell* RowCells(int32_t row) override;
  const TKCell* RowCells(int32_t row) const override;
  TKRowOptions* Rows(int32_t index) override;
  const TKRowOptions* Rows(int32_t index) const override;

  int32_t RowCount() const override { return rowCount_; }
  /// Held for the length of one save; see the class comment.
  [[nodiscard]] std::unique_lock<std::mutex> LockForSave() const {
    return std::unique_lock<std::mutex>(saving_);
  }
  void SetColumnCount(int32_t count) override;
  void SetRowCount(int32_t count) override;
  void Clear() override;

 private:
  // Makes row the current one; false outside the sheet.
  bool MoveTo(int32_t row) const;
  void FillNext() const;
  // Keeps the options of the row being left when they differ from a new row's.
  void KeepOptions() const;
  [[noreturn]] void PassedRow(int32_t row) const;

  std::unique_ptr<TKRowSource> source_;
  TKSheet* self_;  // the parent of options made while the sheet is read as const
  int32_t rowCount_ = 0;
  // The current row; the writers read a const sheet, and reading moves it.
  mutable std::unique_ptr<TKCell[]> cells_;
  mutable TKRowOptions options_;
  mutable TKRowOptions blankOptions_;
  mutable std::map<int32_t, TKRowOptions> keptOptions_;
  mutable int32_t current_ = -1;
  mutable bool failed_ = false;
  mutable std::mutex saving_;
};

}  // namespace kelvane
