#include "tools/sheetbuilder.h"

#include <algorithm>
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
  std::vector<std::size_t> longest(header ? shape.columns : 0, 0);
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
      if (header) longest[column] = std::max(longest[column], LongestLineLength(text));
      if (!settings.textOnly && !headerField && IsPlainNumber(text)) cell.SetCellType(KLNumber);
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
      sheet.SetColumnWidths(c, HeaderColumnWidth(longest[c]));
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

std::size_t LongestLineLength(std::string_view text) {
  std::size_t longest = 0;
  std::size_t current = 0;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      longest = std::max(longest, current);
      current = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++current;  // not a UTF-8 continuation byte
    }
  }
  return std::max(longest, current);
}

double HeaderColumnWidth(std::size_t characters) {
  constexpr double kMargin = 6;
  constexpr double kPerCharacter = 5.25;
  constexpr double kMinimum = 24;
  constexpr double kMaximum = 360;
  // Beyond this many characters the width is the maximum anyway.
  const std::size_t counted = std::min<std::size_t>(characters, 1000);
  return std::clamp(kMargin + kPerCharacter * static_cast<double>(counted), kMinimum, kMaximum);
}

}  // namespace kelvane::convert
