#include "tools/sheetbuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tools/csvreader.h"
#include "tools/numbers.h"
#include "tools/utf8.h"

namespace kelvane::convert {

namespace {

// Fields between two progress reports: rare enough to cost nothing.
constexpr std::int64_t kFieldsPerReport = 1 << 14;

constexpr std::int64_t kMaxCount = std::numeric_limits<int32_t>::max();

std::string FieldText(const CsvField& field) {
  if (!field.quoted) return std::string(field.raw);
  std::string text;
  text.reserve(field.raw.size());
  AppendFieldText(field, text);
  return text;
}

// The measuring pass takes about a tenth of the time of filling the sheet: progress counts
// each byte a tenth while measuring and nine tenths while filling.
std::size_t MeasuredPart(std::size_t offset) {
  return offset / 10;
}
std::size_t FilledPart(std::size_t size, std::size_t offset) {
  return MeasuredPart(size) + offset - MeasuredPart(offset);
}

CsvShape Measure(std::string_view csv, char delimiter, ProgressSink* progress) {
  const std::size_t total = csv.size();
  std::function<void(std::size_t)> report;
  if (progress != nullptr)
    report = [progress, total](std::size_t offset) {
      progress->Advance(MeasuredPart(offset), total);
    };
  const CsvShape shape = MeasureCsv(csv, delimiter, report, kFieldsPerReport);
  if (shape.rows > kMaxCount) throw InputTooLarge("more than 2147483647 rows");
  if (shape.columns > kMaxCount) throw InputTooLarge("more than 2147483647 columns");
  return shape;
}

// Points the text of a cell takes as a reader shows it. A number shows in the general form
// of up to 15 digits, which may be longer than the text ("1e5" is 100000).
double ShownWidth(const std::string& text, bool number, bool bold) {
  double width = TextWidth(text, 10, bold);
  if (number) {
    char shown[32];
    const auto end = std::to_chars(shown, shown + sizeof shown, std::strtod(text.c_str(), nullptr),
                                   std::chars_format::general, 15);
    width = std::max(width, TextWidth(std::string_view(shown, end.ptr), 10, bold));
  }
  return width;
}

// A non-empty field as a cell holds it: its text with ill-formed UTF-8 repaired, and
// the type of its cell.
struct CellValue {
  std::string text;
  TKCellType type = KLString;
  bool number = false;       // type is KLNumber
  std::size_t repaired = 0;  // ill-formed parts replaced
  // Where in the field's raw bytes the first ill-formed one is; npos for none.
  std::size_t firstInvalid = std::string_view::npos;
};

// The cell type of a field of a column of type column: kAutomatic decides field by field
// between number and text; a field that does not fit its column's type stays text.
TKCellType CellTypeOf(std::string_view text, ColumnType column) {
  switch (column) {
    case ColumnType::kAutomatic:
      return IsPlainNumber(text) ? KLNumber : KLString;
    case ColumnType::kText:
      return KLString;
    case ColumnType::kNumber:
      return IsPlainNumber(text) ? KLNumber : KLString;
    case ColumnType::kDate:
    case ColumnType::kDateTime:
      return FieldFits(column, text) ? KLDateTime : KLString;
    case ColumnType::kBoolean:
      return FieldFits(column, text) ? KLBoolean : KLString;
  }
  return KLString;
}

ColumnType TypeAt(const std::vector<ColumnType>& types, std::size_t column) {
  return column < types.size() ? types[column] : ColumnType::kAutomatic;
}

CellValue ConvertField(const CsvField& field, bool headerField, const SheetSettings& settings,
                       ColumnType column = ColumnType::kAutomatic) {
  CellValue value;
  value.firstInvalid = FindInvalidUtf8(field.raw);
  if (value.firstInvalid == std::string_view::npos) {
    value.text = FieldText(field);
  } else {
    // Repaired before the quotes are taken out, as a reader that decodes the file first
    // sees it: a quote inside a multi-byte sequence does not join its parts into a
    // character. The repair keeps every ASCII byte, so the quoting stays as it was.
    std::string raw(field.raw);
    value.repaired = RepairUtf8(raw);
    CsvField repaired = field;
    repaired.raw = raw;
    value.text = FieldText(repaired);
  }
  if (!settings.textOnly && !headerField) value.type = CellTypeOf(value.text, column);
  value.number = value.type == KLNumber;
  return value;
}

void StoreValue(TKCell& cell, CellValue value, const SheetSettings& settings) {
  if (value.type != KLString) cell.SetCellType(value.type);
  if (settings.literalMarkup && value.text.find_first_of("&<") != std::string::npos)
    value.text = LiteralMarkupText(value.text);
  cell.SetData(std::move(value.text));
}

}  // namespace

int32_t AddHeaderStyle(TKelvane& workbook) {
  TKStyles& styles = workbook.Styles();
  const int32_t index = styles.Count();
  styles.SetCount(index + 1);
  TFont& font = styles.Items(index).Font();
  TFontStyles style = font.Style();
  style.Include(fsBold);
  font.SetStyle(style);
  return index;
}

FillReport FillSheet(TKSheet& sheet, std::string_view csv, const SheetSettings& settings,
                     ProgressSink* progress) {
  const CsvShape shape = Measure(csv, settings.delimiter, progress);
  const auto columns = static_cast<int32_t>(shape.columns);
  const auto rows = static_cast<int32_t>(shape.rows);
  // Columns first: they are created empty, then every column grows once.
  sheet.SetColumnCount(columns);
  sheet.SetRowCount(rows);

  const bool header = settings.headerStyle >= 0;
  const bool fit = header || settings.fitWidths;
  std::vector<double> widest(fit ? shape.columns : 0, 0);
  const std::size_t total = csv.size();

  CsvScanner scanner(csv, settings.delimiter);
  CsvField field;
  int32_t column = 0;
  int32_t row = 0;
  std::int64_t untilReport = kFieldsPerReport;
  FillReport report;
  while (scanner.Next(field)) {
    const bool headerField = header && row == 0;
    if (!field.raw.empty()) {
      CellValue value =
          ConvertField(field, headerField, settings, TypeAt(settings.columnTypeOverrides, column));
      if (value.firstInvalid != std::string_view::npos) {
        if (report.invalidUtf8 == 0)
          report.firstInvalidUtf8Line = LineAt(
              csv, static_cast<std::size_t>(field.raw.data() - csv.data()) + value.firstInvalid);
        report.invalidUtf8 += value.repaired;
      }
      if (fit)
        widest[column] =
            std::max(widest[column], ShownWidth(value.text, value.number, headerField));
      StoreValue(*sheet.Cell(column, row), std::move(value), settings);
    }
    if (field.lastInRecord) {
      ++row;
      column = 0;
    } else {
      ++column;
    }
    if (--untilReport == 0 && progress != nullptr) {
      progress->Advance(FilledPart(total, scanner.Offset()), total);
      untilReport = kFieldsPerReport;
    }
  }
  for (int32_t c = 0; c < columns; ++c) {
    // The whole first row is bold, also the cells a short header record leaves empty.
    if (header) sheet.Cell(c, 0)->SetCellStyle(settings.headerStyle);
    if (fit) sheet.SetColumnWidths(c, HeaderColumnWidth(widest[c]));
  }
  if (progress != nullptr) progress->Advance(total, total);
  return report;
}

void CsvRowSource::ObserveTypes(ColumnTypeFinder& finder, const std::vector<CsvField>& fields) {
  for (std::size_t c = 0; c < fields.size(); ++c) {
    if (fields[c].raw.empty() || !finder.Undecided(c)) continue;
    if (TypeAt(settings_.columnTypeOverrides, c) != ColumnType::kAutomatic) continue;
    const CsvField& field = fields[c];
    if (!field.quoted) {
      finder.Observe(c, field.raw);
    } else {
      typeText_.clear();
      AppendFieldText(field, typeText_);
      finder.Observe(c, typeText_);
    }
  }
}

CsvRowSource::CsvRowSource(std::string name, std::function<CsvReadFunction()> startReading,
                           const SheetSettings& settings, std::size_t blockSize)
    : name_(std::move(name)),
      startReading_(std::move(startReading)),
      settings_(settings),
      blockSize_(blockSize) {}

CsvRowSource::~CsvRowSource() = default;

void CsvRowSource::Measure(ProgressSink* progress, std::size_t totalBytes) {
  CsvRecordReader reader(startReading_(), settings_.delimiter, blockSize_);
  const bool header = settings_.headerStyle >= 0;
  const bool fit = header || settings_.fitWidths;
  std::vector<double> widest;
  std::int64_t rows = 0;
  std::int64_t columns = 0;
  std::int64_t untilReport = kFieldsPerReport;
  const bool findTypes = settings_.columnTypes && !settings_.textOnly;
  ColumnTypeFinder finder;
  try {
    while (reader.Next(fields_)) {
      const auto count = static_cast<std::int64_t>(fields_.size());
      columns = std::max(columns, count);
      if (findTypes && !(header && rows == 0)) ObserveTypes(finder, fields_);
      if (fit) {
        if (widest.size() < fields_.size()) widest.resize(fields_.size(), 0);
        for (std::size_t c = 0; c < fields_.size(); ++c) {
          if (fields_[c].raw.empty()) continue;
          const bool headerField = header && rows == 0;
          const CellValue value = ConvertField(fields_[c], headerField, settings_);
          widest[c] = std::max(widest[c], ShownWidth(value.text, value.number, headerField));
        }
      }
      ++rows;
      untilReport -= count;
      if (untilReport <= 0 && progress != nullptr) {
        if (totalBytes > 0)
          progress->Advance(static_cast<std::size_t>(reader.Offset()), totalBytes);
        else
          progress->AdvanceRows(static_cast<std::uint64_t>(rows));
        untilReport = kFieldsPerReport;
      }
    }
  } catch (const CsvUnterminatedQuote& error) {
    // The line within the record, counted from the record's first line.
    const std::size_t recordLine = LineAtOffset(startReading_(), reader.RecordStart());
    throw CsvUnterminatedQuote(recordLine + error.Line() - 1);
  }
  if (rows > kMaxCount) throw InputTooLarge("more than 2147483647 rows");
  if (columns > kMaxCount) throw InputTooLarge("more than 2147483647 columns");
  rows_ = static_cast<int32_t>(rows);
  columns_ = static_cast<int32_t>(columns);
  types_.assign(static_cast<std::size_t>(columns), ColumnType::kAutomatic);
  for (std::size_t c = 0; c < types_.size(); ++c) {
    const ColumnType given = TypeAt(settings_.columnTypeOverrides, c);
    types_[c] = given != ColumnType::kAutomatic ? given
                : findTypes                     ? finder.TypeOf(c)
                                                : ColumnType::kAutomatic;
  }
  headerWidths_.clear();
  if (fit) {
    widest.resize(static_cast<std::size_t>(columns), 0);
    for (const double width : widest)
      headerWidths_.push_back(HeaderColumnWidth(width));
  }
  if (progress != nullptr) progress->Advance(totalBytes, totalBytes);
  reader_.reset();
}

void CsvRowSource::FillRow(int32_t row, std::span<TKCell> cells) {
  if (reader_ == nullptr)
    reader_ = std::make_unique<CsvRecordReader>(startReading_(), settings_.delimiter, blockSize_);
  if (!reader_->Next(fields_) || fields_.size() > cells.size())
    throw InputChanged(name_ + ": it changed while it was converted");
  const bool headerRow = settings_.headerStyle >= 0 && row == 0;
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    const CsvField& field = fields_[c];
    if (field.raw.empty()) continue;
    CellValue value = ConvertField(field, headerRow, settings_, TypeAt(types_, c));
    if (!headerRow && value.type == KLDateTime) {
      const int32_t style = types_[c] == ColumnType::kDate ? dateStyle_ : dateTimeStyle_;
      if (style >= 0) cells[c].SetCellStyle(style);
    }
    if (value.firstInvalid != std::string_view::npos) {
      if (invalidUtf8_ == 0)
        firstInvalidUtf8_ = reader_->OffsetOf(field.raw.data()) + value.firstInvalid;
      invalidUtf8_ += value.repaired;
    }
    StoreValue(cells[c], std::move(value), settings_);
  }
  // The whole first row is bold, also the cells a short header record leaves empty.
  if (headerRow)
    for (TKCell& cell : cells)
      cell.SetCellStyle(settings_.headerStyle);
  if (row + 1 == rows_ && reader_->Next(fields_))
    throw InputChanged(name_ + ": it changed while it was converted");
  if (rowCounter_ != nullptr) rowCounter_->fetch_add(1, std::memory_order_relaxed);
}

bool CsvRowSource::Restart() {
  reader_.reset();
  invalidUtf8_ = 0;
  firstInvalidUtf8_ = 0;
  return true;
}

FillReport CsvRowSource::Report() const {
  FillReport report;
  report.invalidUtf8 = invalidUtf8_;
  if (invalidUtf8_ > 0)
    report.firstInvalidUtf8Line = LineAtOffset(startReading_(), firstInvalidUtf8_);
  return report;
}

std::string ReaderSafeSheetName(std::string name) {
  RepairUtf8(name);
  for (char& c : name)
    if (std::string_view("[]*?:/\\").find(c) != std::string_view::npos) c = '_';
  if (name.starts_with('\'')) name[0] = '_';
  return name;
}

std::string LiteralMarkupText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

double HeaderColumnWidth(double textWidth) {
  return FittedColumnWidth(textWidth, kDefaultMaxColumnWidth);
}

}  // namespace kelvane::convert
