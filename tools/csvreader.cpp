#include "tools/csvreader.h"

#include <algorithm>

namespace kelvane::convert {

std::string_view SkipByteOrderMark(std::string_view text) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  return text;
}

void AppendFieldText(const CsvField& field, std::string& out) {
  const std::string_view raw = field.raw;
  if (!field.quoted) {
    out.append(raw);
    return;
  }
  // The scanner has checked that a closing quote exists.
  std::size_t i = 1;
  for (;;) {
    const std::size_t quote = raw.find('"', i);
    out.append(raw, i, quote - i);
    if (quote + 1 < raw.size() && raw[quote + 1] == '"') {
      out.push_back('"');
      i = quote + 2;
    } else {
      out.append(raw, quote + 1);
      return;
    }
  }
}

CsvScanner::CsvScanner(std::string_view text, char delimiter)
    : begin_(text.data()),
      pos_(text.data()),
      end_(text.data() + text.size()),
      delimiter_(delimiter) {
  stops_[static_cast<unsigned char>(delimiter)] = true;
  stops_['\n'] = true;
  stops_['\r'] = true;
}

void CsvScanner::ThrowUnterminated(const char* quote) const {
  // Physical lines before the quote: CR LF, LF and a lone CR each end one.
  std::size_t line = 1;
  for (const char* p = begin_; p != quote; ++p) {
    if (*p == '\n') ++line;
    if (*p == '\r' && p[1] != '\n') ++line;  // p + 1 <= quote
  }
  throw CsvUnterminatedQuote(line);
}

CsvShape MeasureCsv(std::string_view text, char delimiter,
                    const std::function<void(std::size_t offset)>& report,
                    std::int64_t fieldsPerReport) {
  CsvShape shape;
  CsvScanner scanner(text, delimiter);
  CsvField field;
  std::int64_t fields = 0;
  std::int64_t untilReport = fieldsPerReport;
  while (scanner.Next(field)) {
    ++fields;
    if (field.lastInRecord) {
      shape.columns = std::max(shape.columns, fields);
      ++shape.rows;
      fields = 0;
    }
    if (--untilReport == 0 && report) {
      report(scanner.Offset());
      untilReport = fieldsPerReport;
    }
  }
  return shape;
}

}  // namespace kelvane::convert
