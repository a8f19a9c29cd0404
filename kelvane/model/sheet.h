// Cells and the dense grid of a sheet.
#pragma once

#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/celltext.h"
#include "kelvane/model/drawing.h"
#include "kelvane/model/enums.h"
#include "kelvane/model/mergecells.h"
#include "kelvane/model/options.h"
#include "kelvane/model/rowcol.h"
#include "kelvane/model/sheetfeatures.h"
#include "kelvane/toolkit/datetime.h"
#include "kelvane/toolkit/graphics.h"
#include "kelvane/toolkit/persistent.h"

namespace kelvane {

class TKelvane;

/// Whether a sheet's tab is shown. A very hidden sheet is shown again only by a program,
/// never from the reader's menus; formats without that state write it as hidden.
enum TKSheetVisibility : int32_t { KSheetVisible, KSheetHidden, KSheetVeryHidden };

/// One cell. Texts are bytes (by convention UTF-8) that the model does not interpret. The
/// rarely used parts (formula, hyperlink, tool tip, comment, its author and the comment's
/// two flags) live in a block that exists only once one of them is set, so an empty cell
/// stays small: 40 bytes, its Data in place up to 15 bytes.
class KELVANE_API TKCell : public TPersistent {
 public:
  TKCell() noexcept = default;
  ~TKCell() override;

  /// Copies all ten members from another cell.
  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKCell"; }

  /// The formula with its leading "=", in A1 ("=SUM(B3:B12)") or R1C1
  /// ("=SUM(R[-10]C:R[-1]C)") notation (kelvane/formula/formula.h says how the notation is
  /// told). Each writer writes it in its format's notation: R1C1 for SpreadsheetML,
  /// OpenFormula for ODS, A1 for .xlsx; a formula already in that notation, or one with a
  /// namespace prefix ("of:=..."), is written as it is. The cell's Data is the formula's
  /// cached result, shown by readers that do not compute; an empty Data leaves the result
  /// to the reader (ODS: no value at all).
  const std::string& Formula() const { return extras_ ? extras_->formula : NoText(); }
  void SetFormula(std::string value);
  /// The value as text, read by CellType: KLString any text, which may carry markup (`<B>`,
  /// `<I>`, `<U>`, `<S>`, `<Sub>`, `<Sup>`, `<Font html:Face/Size/Color>`) and entity
  /// references;
  /// KLDateTime a date-time in one of the forms that every writer reads alike
  /// (ParseDateTime in kelvane/toolkit/datetime.h): "2026-03-09", "2026-03-09T14:30",
  /// "2026-03-09 14:30" (a space for the T), "2026-03-09T14:30:05", "2026-03-09T14:30:05.25"
  /// (seconds and their fraction optional; no time zone), any other text being written as
  /// text; KLBoolean "1" or "0" (true when it starts with "1", "-", "T" or "t");
  /// KLError an error literal ("#DIV/0!", "#N/A"). In a KLNumber cell the writers take Data
  /// as a number when it is blank (the number 0) or a decimal number TextToFloat reads as a
  /// finite value: optional sign, digits with "." or "," as the decimal separator, an
  /// optional exponent, spaces anywhere ("1.5", "-2", "1,5", " 3 ", "1e3"). Any other Data
  /// ("abc", "nan", "inf", "0x10", "1.234,5", "1e999") is written as the text it is, as a
  /// KLString cell would be. With a formula: the formula's cached result in the same form,
  /// or empty.
  ///
  /// Data is held compactly, so it is returned as a copy (`std::string s = cell->Data();`
  /// and `cell->Data().empty()` read as before); DataView reads it without copying, valid
  /// until the cell's Data next changes or the cell goes.
  std::string Data() const { return std::string(data_.View()); }
  std::string_view DataView() const noexcept { return data_.View(); }
  void SetData(std::string value) { data_.Assign(value); }
  /// Typed setters: each gives Data the form the writers read for its type and sets
  /// CellType to match (the formula and the other members stay).
  /// KLNumber, the shortest text that reads back as exactly value ("0.1", "-2.5", "1e+21");
  /// raises EKelvaneError for a NaN or an infinity, which no format holds as a number.
  void SetNumber(double value);
  /// KLNumber, in decimal digits.
  void SetInteger(int64_t value);
  /// KLBoolean, "1" or "0".
  void SetBoolean(bool value);
  /// KLDateTime, DateTimeText(fields); raises EKelvaneError, leaving the cell as it was,
  /// for fields that IsValidDateTime refuses.
  void SetDateTime(const TKDateTimeFields& fields);
  /// KLDateTime, the calendar date and time of day of time in UTC (a
  /// system_clock::time_point, sys_seconds, sys_days), to the nanosecond, trailing zeros of
  /// the fraction dropped; raises EKelvaneError outside the years 1 to 9999.
  template <typename Duration>
  void SetDateTime(std::chrono::sys_time<Duration> time) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    SetDateTime(day, std::chrono::duration_cast<std::chrono::nanoseconds>(time - day));
  }
  /// KLDateTime, day at timeOfDay (0 to 24 hours, exclusive).
  void SetDateTime(std::chrono::sys_days day, std::chrono::nanoseconds timeOfDay);
  /// KLDateTime, the date alone; raises EKelvaneError for a day that is not valid.
  void SetDate(std::chrono::year_month_day date);
  /// KLString, text shown exactly as written: "&" and "<" are stored as references, so no
  /// writer reads markup or entity references in it ("AT&amp;T" stays "AT&amp;T").
  void SetText(std::string_view text);
  const std::string& HRef() const { return extras_ ? extras_->hRef : NoText(); }
  void SetHRef(std::string value);
  const std::string& HRefScreenTip() const { return extras_ ? extras_->hRefScreenTip : NoText(); }
  void SetHRefScreenTip(std::string value);
  const std::string& Comment() const { return extras_ ? extras_->comment : NoText(); }
  void SetComment(std::string value);
  const std::string& CommentAuthor() const { return extras_ ? extras_->commentAuthor : NoText(); }
  void SetCommentAuthor(std::string value);
  bool AlwaysShowComment() const { return extras_ && extras_->alwaysShowComment; }
  void SetAlwaysShowComment(bool value);
  bool ShowComment() const { return extras_ && extras_->showComment; }
  void SetShowComment(bool value);
  /// How the writers read Data (see Data); the default is KLString. A value outside the
  /// enumeration stores KLString.
  TKCellType CellType() const { return cellType_; }
  void SetCellType(TKCellType value) { cellType_ = KnownCellType(value); }
  int32_t CellStyle() const { return cellStyle_; }
  void SetCellStyle(int32_t value) { cellStyle_ = value; }

 private:
  // The rare parts; the getters read them inline, the writers ask for them in every cell.
  struct Extras {
    std::string formula;
    std::string hRef;
    std::string hRefScreenTip;
    std::string comment;
    std::string commentAuthor;
    // The comment's flags: a cell that shows a comment has one.
    bool alwaysShowComment = false;
    bool showComment = false;
  };
  struct ExtrasDeleter {
    void operator()(Extras* extras) const;
  };
  // What the rare texts read as without the block: a constant at namespace scope, so the
  // getters test no guard of a local static on every call.
  static const std::string kNoText;
  static const std::string& NoText() noexcept { return kNoText; }
  Extras& MutableExtras();

  TCellText data_;
  std::unique_ptr<Extras, ExtrasDeleter> extras_;
  int32_t cellStyle_ = -1;
  TKCellType cellType_ = KLString;
};

/// The cells of a grid, stored row by row so that a row's cells lie next to each other.
/// Columns are held in bands: a band spans every row and holds a run of columns, each row of
/// it one stretch of cells, in chunks of rows allocated as raw storage with the cells built
/// in place. A sheet made wide at once has one band; columns added to rows that exist add a
/// band (or take the spare width a shrink left in the last one). The first chunks of a band
/// hold 1, 1, 2, 4 ... rows, later ones a fixed number sized to about 64 KiB, so a small
/// grid costs little and a long one a fraction of a chunk. Cells never move: growing builds
/// only the new cells, shrinking destroys only the dropped ones and frees emptied chunks.
class KELVANE_API TKCellStore {
 public:
  TKCellStore() = default;
  TKCellStore(const TKCellStore&) = delete;
  TKCellStore& operator=(const TKCellStore&) = delete;
  ~TKCellStore() { Clear(); }

  int32_t ColumnCount() const { return columns_; }
  int32_t RowCount() const { return rows_; }
  /// The cell at a position inside the grid (not checked).
  TKCell* At(int32_t column, int32_t row) const noexcept {
    const Band& band = bands_.size() == 1 ? bands_.front() : BandOf(column);
    return RowOf(band, row) + (column - band.first);
  }
  /// The first cell of a row inside the grid (not checked) when one band holds every
  /// column, so that the row's cells lie side by side; else nullptr.
  TKCell* RowStart(int32_t row) const noexcept {
    return bands_.size() == 1 ? RowOf(bands_.front(), row) : nullptr;
  }
  /// Either count may be 0. On std::bad_alloc the grid stays as it was.
  void SetColumnCount(int32_t count);
  void SetRowCount(int32_t count);
  void Clear() noexcept;

 private:
  struct Band {
    int32_t first = 0;     // the first column it holds
    int32_t width = 0;     // columns in use
    int32_t capacity = 0;  // cells per row of storage
    uint32_t shift = 0;    // full chunks hold 1 << shift rows
    uint32_t chunkRows = 1;
    std::vector<TKCell*> chunks;
  };
  // The band's first cell in a row.
  static TKCell* RowOf(const Band& band, int32_t row) noexcept {
    const auto r = static_cast<uint32_t>(row);
    uint32_t chunk = 0;
    uint32_t first = 0;
    if (r < band.chunkRows) {
      chunk = static_cast<uint32_t>(std::bit_width(r));
      first = std::bit_floor(r);
    } else {
      chunk = band.shift + (r >> band.shift);
      first = r & ~(band.chunkRows - 1);
    }
    return band.chunks[chunk] + static_cast<std::size_t>(r - first) * band.capacity;
  }
  const Band& BandOf(int32_t column) const noexcept;
  static Band NewBand(int32_t first, int32_t capacity) noexcept;
  static void BuildCells(Band& band, int32_t fromColumn, int32_t toColumn, int32_t fromRow,
                         int32_t toRow) noexcept;
  static void DestroyCells(Band& band, int32_t fromColumn, int32_t toColumn, int32_t fromRow,
                           int32_t toRow) noexcept;
  static void AddChunks(Band& band, int32_t rows);
  static void FreeChunks(Band& band, std::size_t keep) noexcept;

  std::vector<Band> bands_;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
};

/// The options objects of a sheet's rows or columns, made only when something asks to change
/// one. An index without its own object reads as a shared default holding what a new one
/// would: the sheet's default size of the time the index was added (a later change of the
/// default applies to indexes added later, as before), every other field its initial value.
template <typename Options>
class TKOptionsTable {
 public:
  explicit TKOptionsTable(TKSheet* sheet) : sheet_(sheet) {}

  int32_t Count() const { return count_; }

  /// The index's own object, made now if needed; index within the count (not checked).
  Options* Get(int32_t index);
  /// Its own object, else the default one; index within the count (not checked).
  const Options* Find(int32_t index) const noexcept;
  /// Adds indexes up to count with the given size; on std::bad_alloc nothing changes.
  void Grow(int32_t count, double size);
  /// Drops the indexes from count on, with their objects.
  void Shrink(int32_t count) noexcept;
  /// The same count as other; every index reads as other's does.
  void CopyFrom(const TKOptionsTable& other);

 private:
  static constexpr int32_t kPageBits = 8;
  using Page = std::array<std::unique_ptr<Options>, std::size_t{1} << kPageBits>;
  struct Run {
    int32_t first;
    std::unique_ptr<Options> defaults;
  };
  Options* Own(int32_t index) const noexcept;

  TKSheet* sheet_;
  int32_t count_ = 0;
  std::vector<Run> runs_;  // by first index; the first starts at 0
  std::vector<std::unique_ptr<Page>> pages_;
};

/// A worksheet: a dense ColumnCount x RowCount grid of cells, options of every row and
/// column, merged areas, page set-up and a few flags. Pointers handed out by Cell and by the
/// non-const Columns and Rows stay valid until a resize or Clear drops that position.
///
/// Options objects are made on demand: the non-const Columns and Rows, SetColumns, SetRows
/// and the size setters make the index's own object. The const getters (what the writers
/// use) never allocate: they give the index's own object when it has one, else a shared
/// default that reads exactly as a new object would, and that later changes through the
/// non-const getters do not reach.
class KELVANE_API TKSheet : public TPersistent {
 public:
  /// Starts 0 x 0 and copies the workbook's DefaultSheetOptions when there is a workbook.
  explicit TKSheet(TKelvane* workbook);
  ~TKSheet() override;

  /// Copies another sheet's grid, options, flags, features (merged areas, autofilter,
  /// validations, conditional formats) and drawings; keeps this Workbook.
  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKSheet"; }

  TKelvane* Workbook() { return workbook_; }
  const TKelvane* Workbook() const { return workbook_; }

  /// nullptr outside the grid.
  virtual TKCell* Cell(int32_t column, int32_t row);
  virtual const TKCell* Cell(int32_t column, int32_t row) const;
  /// The row's ColumnCount() cells side by side, the fast way to read or fill a whole row
  /// (RowCells(r)[c] is Cell(c, r)), when the sheet stores the row in one stretch: a sheet
  /// given its columns before its rows does; for the shape of the time it was asked.
  /// nullptr otherwise, for a sheet without columns and outside the grid; Cell reaches
  /// every cell either way. The writers read rows through it, so a class that overrides
  /// Cell while keeping cells in this sheet's own grid overrides RowCells too.
  virtual TKCell* RowCells(int32_t row);
  virtual const TKCell* RowCells(int32_t row) const;
  /// Copies cell into the existing cell; nothing outside the grid.
  virtual void SetCell(int32_t column, int32_t row, const TKCell* cell);
  TKColOptions* Columns(int32_t index);
  const TKColOptions* Columns(int32_t index) const;
  void SetColumns(int32_t index, const TKColOptions* options);
  virtual TKRowOptions* Rows(int32_t index);
  virtual const TKRowOptions* Rows(int32_t index) const;
  void SetRows(int32_t index, const TKRowOptions* options);

  /// Points; 0 outside the grid. The setters store the value when it is >= 0, values above
  /// kMaxRowColSize as kMaxRowColSize; negative and not-a-number values are ignored.
  virtual double ColumnWidths(int32_t index) const;
  virtual void SetColumnWidths(int32_t index, double width);
  virtual double RowHeights(int32_t index) const;
  virtual void SetRowHeights(int32_t index, double height);

  double DefaultColumnWidth() const { return defaultColumnWidth_; }
  /// Rounded to hundredths (ties to even), at most kMaxRowColSize; negative or
  /// not-a-number values are ignored.
  virtual void SetDefaultColumnWidth(double width);
  double DefaultRowHeight() const { return defaultRowHeight_; }
  virtual void SetDefaultRowHeight(double height);

  // Growing the grid creates one cell per new position. A grid whose cells would need more
  // than the machine's memory fails at once; any growth that runs out of memory raises
  // std::bad_alloc and leaves the grid as it was.
  virtual int32_t ColumnCount() const { return columnCount_; }
  virtual void SetColumnCount(int32_t count);
  virtual int32_t RowCount() const { return rowCount_; }
  virtual void SetRowCount(int32_t count);

  /// True for a sheet whose cells are produced while it is written (TKRowSourceSheet): a
  /// writer then reads each row once, in order, and copies what it keeps of a cell.
  virtual bool StreamsRows() const { return false; }

  /// Frees every cell and options object; counts 0. Name, flags, defaults, merged areas,
  /// sheet options and drawings stay.
  virtual void Clear();

  TKMergeCells& MergeCells() { return mergeCells_; }
  const TKMergeCells& MergeCells() const { return mergeCells_; }
  /// The range-based features: merged areas (also reached through MergeCells), the
  /// autofilter, data validations and conditional formats. Clear leaves them.
  TKSheetFeatures& Features() { return features_; }
  const TKSheetFeatures& Features() const { return features_; }
  TKSheetOptions& SheetOptions() { return sheetOptions_; }
  const TKSheetOptions& SheetOptions() const { return sheetOptions_; }
  /// The sheet's images and charts.
  TKDrawings& Drawings() { return drawings_; }
  const TKDrawings& Drawings() const { return drawings_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }
  TGraphicsColor TabColor() const { return tabColor_; }
  void SetTabColor(TGraphicsColor value) { tabColor_ = value; }
  bool Protected() const { return protected_; }
  void SetProtected(bool value) { protected_ = value; }
  bool RightToLeft() const { return rightToLeft_; }
  void SetRightToLeft(bool value) { rightToLeft_ = value; }
  bool Selected() const { return selected_; }
  void SetSelected(bool value) { selected_ = value; }
  /// Visible by default; a value outside the enumeration is ignored. Every writer refuses
  /// (EKelvaneError) a workbook whose written sheets are all hidden, which no reader opens,
  /// and shows a visible sheet first when the selected one is hidden.
  TKSheetVisibility Visibility() const { return visibility_; }
  void SetVisibility(TKSheetVisibility value);

 private:
  TKelvane* workbook_;
  TKCellStore cells_;
  TKOptionsTable<TKRowOptions> rowOptions_;
  TKOptionsTable<TKColOptions> columnOptions_;
  std::string name_;
  int32_t rowCount_ = 0;
  int32_t columnCount_ = 0;
  TGraphicsColor tabColor_ = clWindow;
  double defaultRowHeight_ = 12.75;
  double defaultColumnWidth_ = 48;
  TKSheetFeatures features_;
  TKMergeCells mergeCells_;  // over features_.MergedAreas
  bool protected_ = false;
  bool rightToLeft_ = false;
  TKSheetOptions sheetOptions_;
  TKDrawings drawings_;
  bool selected_ = false;
  TKSheetVisibility visibility_ = KSheetVisible;
};

}  // namespace kelvane
