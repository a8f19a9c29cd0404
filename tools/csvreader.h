// A reader of comma-separated values as RFC 4180 describes them, over bytes in memory.
//
// Fields are separated by the delimiter and records end at CR LF, LF or a lone CR. A field
// that begins with a double quote runs to the next quote that is not doubled; inside it the
// delimiter and line breaks are text and "" stands for one quote. What follows the closing
// quote up to the next delimiter or line end is kept as written, and a quote inside an
// unquoted field is an ordinary character. Every line end finishes a record, so an empty
// line is a record of one empty field, and the text after the last line end (when there
// is any) is the last record. A UTF-8 byte-order mark at the very start is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvane::convert {

// A quoted field that the input ends inside. line is the 1-based line of its opening quote.
class CsvUnterminatedQuote : public std::runtime_error {
 public:
  explicit CsvUnterminatedQuote(std::size_t line)
      : std::runtime_error("unterminated quoted field"), line_(line) {}
  std::size_t Line() const { return line_; }

 private:
  std::size_t line_;
};

// One field as it stands in the input.
struct CsvField {
  std::string_view raw;       // the field's bytes, quotes included
  bool quoted = false;        // raw begins with a quote
  bool lastInRecord = false;  // a line end or the end of the input follows
};

// The 1-based physical line of text that offset falls on: CR LF, LF and a lone CR each end one.
std::size_t LineAt(std::string_view text, std::size_t offset);

// text without a leading UTF-8 byte-order mark.
std::string_view SkipByteOrderMark(std::string_view text);

// The field's text: raw itself for an unquoted field, else without the quotes, with each
// doubled quote as one and each line break (CR LF, LF or a lone CR) as one LF, so that a
// line break reads the same in every output format.
void AppendFieldText(const CsvField& field, std::string& out);

// Walks the fields of text one by one. The scanner does not copy the text; it must stay
// alive and unchanged while the scanner is used.
class CsvScanner {
 public:
  // delimiter must not be a double quote, CR or LF.
  CsvScanner(std::string_view text, char delimiter);

  // The next field; false at the end of the input. Throws CsvUnterminatedQuote.
  bool Next(CsvField& field);
  // Bytes of the text consumed so far.
  std::size_t Offset() const { return static_cast<std::size_t>(pos_ - begin_); }

 private:
  [[noreturn]] void ThrowUnterminated(const char* quote) const;

  const char* begin_;
  const char* pos_;
  const char* end_;
  char delimiter_;
  bool afterDelimiter_ = false;
  std::array<bool, 256> stops_{};
};

// Number of records and the largest number of fields in one of them.
struct CsvShape {
  std::int64_t rows = 0;
  std::int64_t columns = 0;
};

// Reads text once to find its shape. Throws CsvUnterminatedQuote. When given, report is
// called with the reading offset after every fieldsPerReport fields.
CsvShape MeasureCsv(std::string_view text, char delimiter,
                    const std::function<void(std::size_t offset)>& report = {},
                    std::int64_t fieldsPerReport = 1 << 14);

inline bool CsvScanner::Next(CsvField& field) {
  if (pos_ == end_ && !afterDelimiter_) return false;
  const char* const start = pos_;
  const char* p = pos_;
  field.quoted = p != end_ && *p == '"';
  if (field.quoted) {
    ++p;
    for (;;) {
      const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end_ - p));
      if (quote == nullptr) ThrowUnterminated(start);
      p = static_cast<const char*>(quote) + 1;
      if (p == end_ || *p != '"') break;
      ++p;
    }
  }
  while (p != end_ && !stops_[static_cast<unsigned char>(*p)])
    ++p;
  field.raw = std::string_view(start, static_cast<std::size_t>(p - start));

  if (p == end_) {
    field.lastInRecord = true;
    afterDelimiter_ = false;
  } else if (*p == delimiter_) {
    field.lastInRecord = false;
    afterDelimiter_ = true;
    ++p;
  } else {
    field.lastInRecord = true;
    afterDelimiter_ = false;
    p += (*p == '\r' && p + 1 != end_ && p[1] == '\n') ? 2 : 1;
  }
  pos_ = p;
  return true;
}

}  // namespace kelvane::convert
