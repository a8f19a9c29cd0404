/*
 * Splits CSV text into raw fields and turns those into cell text. The scanner hands out fields as
 * views with quotes still in place; MeasureCsv() runs it once to count rows and columns, and
 * AppendFieldText() decodes a field when its text is wanted.
 */
#include "tools/csvreader.h"

#include <algorithm>

namespace kelvane::convert {

std::string_view SkipByteOrderMark(std::string_view text) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  return text;
}

// Lines count from 1, and CR LF counts once, at its LF.
std::size_t LineAt(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') ++line;
    // Looks into the whole text rather than stopping at end, so an offset between CR and LF still
    // belongs to the line they close.
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++line;
  }
  return line;
}

namespace {

// part with each CR LF and lone CR as LF.
void AppendWithLineFeeds(std::string_view part, std::string& out) {
  for (std::size_t i = 0; i < part.size();) {
    const std::size_t cr = part.find('\r', i);
    out.append(part, i, cr == std::string_view::npos ? std::string_view::npos : cr - i);
    if (cr == std::string_view::npos) return;
    out.push_back('\n');
    i = cr + (cr + 1 < part.size() && part[cr + 1] == '\n' ? 2 : 1);
  }
}

}  // namespace

void AppendFieldText(const CsvField& field, std::string& out) {
  const std::string_view raw = field.raw;
  if (!field.quoted) {
    out.append(raw);  // holds no line break: it would have ended the field
    return;
  }
  // The scanner has checked that a closing quote exists.
  std::size_t i = 1;
  for (;;) {
    const std::size_t quote = raw.find('"', i);
    AppendWithLineFeeds(raw.substr(i, quote - i), out);
    // A doubled quote stands for one quote and the field goes on; a single one closes it. Text
    // after the closing quote is kept, so "a""b"c becomes a"bc.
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
  // The cast keeps a delimiter above 0x7F from becoming a negative index where char is signed.
  stops_[static_cast<unsigned char>(delimiter)] = true;
  stops_['\n'] = true;
  stops_['\r'] = true;
}

void CsvScanner::ThrowUnterminated(const char* quote) const {
  throw CsvUnterminatedQuote(
      LineAt(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)),
             static_cast<std::size_t>(quote - begin_)));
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
      // The widest record sets the column count, so records of 2, 5 and 3 fields give 5.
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
