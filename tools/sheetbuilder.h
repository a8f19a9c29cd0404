// Turning the CSV text of one input into a sheet of the workbook.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <kelvane/kelvane.h>

#include "tools/columntypes.h"
#include "tools/csvstream.h"

namespace kelvane::convert {

// An input whose rows or columns do not fit a sheet's 32-bit counts.
class InputTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Told how many bytes of the input have been handled, now and then.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Advance(std::size_t doneBytes, std::size_t totalBytes) = 0;
  // Told the records read so far instead, now and then, when the input's size is unknown.
  virtual void AdvanceRows(std::uint64_t rows) { (void)rows; }
};

struct SheetSettings {
  char delimiter = ',';
  bool textOnly = false;
  // For a writer that reads tags and entity references in cell text as rich text
  // (all of kelvane's): "&" and "<" are stored as references, so a text shows as written.
  bool literalMarkup = false;
  // Style index for the header row; -1: the first row is no header.
  int32_t headerStyle = -1;
  // Every column fits its widest text, also without a header (a header fits them always).
  bool fitWidths = false;
  // CsvRowSource: each column typed as a whole by the first reading (see ColumnTypeFinder);
  // otherwise, and in FillSheet, each field is a number or text on its own.
  bool columnTypes = false;
  // The types given for columns by index, ahead of the found ones; kAutomatic for none.
  std::vector<ColumnType> columnTypeOverrides;
};

// What FillSheet changed in the input's text.
struct FillReport {
  // Ill-formed UTF-8 sequences replaced by U+FFFD, and the input line of the first one.
  std::size_t invalidUtf8 = 0;
  std::size_t firstInvalidUtf8Line = 0;
};

// An input that read differently the second time (it changed while it was converted).
class InputChanged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds the bold header style to the workbook's style table and returns its index.
int32_t AddHeaderStyle(TKelvane& workbook);

// Sizes sheet to the widest record and the number of records of csv (a byte-order mark
// already removed) and fills it: plain numbers become KLNumber cells, other fields text
// cells; empty fields leave their cells untouched. With a header style the first row's
// fields stay text and take that style, and every column gets HeaderColumnWidth of its
// widest text as LibreOffice shows it (the header's bold). Ill-formed UTF-8 in a field is replaced
// (see RepairUtf8) and reported. Throws CsvUnterminatedQuote and InputTooLarge before the sheet
// changes.
FillReport FillSheet(TKSheet& sheet, std::string_view csv, const SheetSettings& settings,
                     ProgressSink* progress = nullptr);

// The rows of one CSV input for a TKRowSourceSheet, converted as FillSheet converts them,
// without holding the input or the grid: Measure reads the input once for its shape (and,
// with a header, the column widths); then the sheet's writer reads it again, record by
// record. startReading starts a reading from the input's first byte and returns its read
// function, which stays valid until the next call.
class CsvRowSource : public TKRowSource {
 public:
  // name names the input in errors.
  CsvRowSource(std::string name, std::function<CsvReadFunction()> startReading,
               const SheetSettings& settings, std::size_t blockSize = CsvRecordReader::kBlockSize);
  ~CsvRowSource() override;

  // The first reading. totalBytes (when known) scales the progress. Throws
  // CsvUnterminatedQuote (with the input's line) and InputTooLarge.
  void Measure(ProgressSink* progress = nullptr, std::size_t totalBytes = 0);
  // With a header style: HeaderColumnWidth of each column's widest text, after Measure.
  const std::vector<double>& HeaderWidths() const { return headerWidths_; }
  // The type each column's fields are written with, after Measure.
  const std::vector<ColumnType>& ColumnTypes() const { return types_; }
  // The styles of the cells of date and date-time columns (-1: none), set after Measure.
  // Counts every row the writer takes (read by another thread for the progress line).
  void SetRowCounter(std::atomic<std::uint64_t>* counter) { rowCounter_ = counter; }
  void SetDateStyles(int32_t dateStyle, int32_t dateTimeStyle) {
    dateStyle_ = dateStyle;
    dateTimeStyle_ = dateTimeStyle;
  }
  // After the rows were read: what was changed in the input's text.
  FillReport Report() const;

  int32_t ColumnCount() const override { return columns_; }
  int32_t RowCount() const override { return rows_; }
  // Throws InputChanged when the input no longer has the measured shape.
  void FillRow(int32_t row, std::span<TKCell> cells) override;
  bool Restart() override;

 private:
  void ObserveTypes(ColumnTypeFinder& finder, const std::vector<CsvField>& fields);

  std::string name_;
  std::function<CsvReadFunction()> startReading_;
  SheetSettings settings_;
  std::size_t blockSize_;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  std::vector<double> headerWidths_;
  std::vector<ColumnType> types_;
  std::string typeText_;  // a quoted field's text while the types are found
  int32_t dateStyle_ = -1;
  int32_t dateTimeStyle_ = -1;
  std::atomic<std::uint64_t>* rowCounter_ = nullptr;
  std::unique_ptr<CsvRecordReader> reader_;
  std::vector<CsvField> fields_;
  std::size_t invalidUtf8_ = 0;
  std::uint64_t firstInvalidUtf8_ = 0;  // offset in the input
};

// name with each character spreadsheet programs refuse in a sheet name ([]*?:/\) and a
// leading apostrophe replaced by "_", and ill-formed UTF-8 by U+FFFD.
std::string ReaderSafeSheetName(std::string name);

// text with "&" as "&amp;" and "<" as "&lt;".
std::string LiteralMarkupText(std::string_view text);

// Points for a column whose widest text takes textWidth points in the default font (see
// TextWidth): FittedColumnWidth at most 360 points.
double HeaderColumnWidth(double textWidth);

}  // namespace kelvane::convert
