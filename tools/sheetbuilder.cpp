#include "tools/sheetbuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tools/charwidths.h"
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

// The header row is bold: its text is about a tenth wider than the measured regular font.
constexpr double kBoldFactor = 1.1;

// Points the text of a cell takes as a reader shows it. A number shows in the general form
// of up to 15 digits, which may be longer than the text ("1e5" is 100000).
double ShownWidth(const std::string& text, bool number, bool bold) {
  double width = LongestLineWidth(text);
  if (number) {
    char shown[32];
    const auto end = std::to_chars(shown, shown + sizeof shown, std::strtod(text.c_str(), nullptr),
                                   std::chars_format::general, 15);
    width = std::max(width, LongestLineWidth(std::string_view(shown, end.ptr)));
  }
  return bold ? width * kBoldFactor : width;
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
  std::vector<double> widest(header ? shape.columns : 0, 0);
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
      TKCell& cell = *sheet.Cell(column, row);
      std::string text = FieldText(field);
      // The raw bytes are ill-formed exactly when the text is: only ASCII bytes differ.
      if (const std::size_t bad = FindInvalidUtf8(field.raw); bad != std::string_view::npos) {
        if (report.invalidUtf8 == 0)
          report.firstInvalidUtf8Line =
              LineAt(csv, static_cast<std::size_t>(field.raw.data() - csv.data()) + bad);
        report.invalidUtf8 += RepairUtf8(text);
      }
      const bool number = !settings.textOnly && !headerField && IsPlainNumber(text);
      if (number) cell.SetCellType(KLNumber);
      if (header) widest[column] = std::max(widest[column], ShownWidth(text, number, headerField));
      if (settings.literalMarkup && text.find_first_of("&<") != std::string::npos)
        text = LiteralMarkupText(text);
      cell.SetData(std::move(text));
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
  if (header) {
    // The whole first row is bold, also the cells a short header record leaves empty.
    for (int32_t c = 0; c < columns; ++c) {
      sheet.Cell(c, 0)->SetCellStyle(settings.headerStyle);
      sheet.SetColumnWidths(c, HeaderColumnWidth(widest[c]));
    }
  }
  if (progress != nullptr) progress->Advance(total, total);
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
  constexpr double kMinimum = 24;
  constexpr double kMaximum = 360;
  // One point more than LibreOffice's own optimal width, for its rounding to pixels.
  const double width = kCellTextMargin + 1 + textWidth;
  return std::clamp(std::round(width * 4) / 4, kMinimum, kMaximum);
}

}  // namespace kelvane::convert
