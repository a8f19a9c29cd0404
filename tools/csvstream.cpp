/*
 * Turns bytes pulled from a read function into whole CSV records, kept in one buffer that grows
 * when a record outgrows it. Next scans the unread bytes with a fresh CsvScanner; when the record
 * might go on past them, it calls Refill and scans that record again from its start. LineAtOffset
 * stands apart: it reads an input from the beginning to turn a byte offset into a line number.
 */
#include "tools/csvstream.h"

#include <algorithm>
#include <cstring>

namespace kelvane::convert {

// The buffer gets at least 4 bytes: a byte-order mark fits, and doubling can enlarge it, which a
// size of 0 would prevent.
CsvRecordReader::CsvRecordReader(CsvReadFunction read, char delimiter, std::size_t blockSize)
    : read_(std::move(read)),
      delimiter_(delimiter),
      buffer_(std::max<std::size_t>(blockSize, 4), '\0') {}

bool CsvRecordReader::Refill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(2 * buffer_.size());
  const std::size_t got = read_(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool CsvRecordReader::Next(std::vector<CsvField>& fields) {
  if (!started_) {
    started_ = true;
    // Enough bytes to see a byte-order mark.
    while (end_ < 3 && Refill()) {
    }
    const std::string_view start(buffer_.data(), end_);
    const std::size_t mark = start.size() - SkipByteOrderMark(start).size();
    begin_ += mark;
    consumed_ += mark;
  }
  // Refill may move or reallocate the bytes that the fields point into, so each pass drops them
  // and scans from begin_ again.
  for (;;) {
    fields.clear();
    recordStart_ = consumed_;
    const std::string_view unread(buffer_.data() + begin_, end_ - begin_);
    if (unread.empty() && !Refill() && atEnd_) return false;
    if (unread.empty()) continue;
    CsvScanner scanner(unread, delimiter_);
    CsvField field;
    bool complete = false;
    try {
      while (scanner.Next(field)) {
        fields.push_back(field);
        if (field.lastInRecord) {
          complete = true;
          break;
        }
      }
    } catch (const CsvUnterminatedQuote&) {
      // The closing quote may be in the bytes still to come.
      if (atEnd_) throw;
      Refill();
      continue;
    }
    // A record that reaches the end of the bytes read may go on (or its CR be followed by
    // an LF) in the bytes to come.
    if (!atEnd_ && (!complete || scanner.Offset() == unread.size())) {
      Refill();
      continue;
    }
    if (fields.empty()) return false;
    recordBegin_ = begin_;
    begin_ += scanner.Offset();
    consumed_ += scanner.Offset();
    return true;
  }
}

std::size_t LineAtOffset(const CsvReadFunction& read, std::uint64_t offset) {
  std::size_t line = 1;
  std::string block(CsvRecordReader::kBlockSize, '\0');
  std::uint64_t position = 0;
  bool afterCR = false;
  while (position < offset) {
    const std::size_t got = read(block.data(), block.size());
    if (got == 0) break;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(got, offset - position));
    for (std::size_t i = 0; i < count; ++i) {
      const char c = block[i];
      if (c == '\n') {
        // The CR has counted this line end already; afterCR outlives the block, so a CR LF split
        // between two reads counts once.
        if (!afterCR) ++line;
      } else if (c == '\r') {
        ++line;
      }
      afterCR = c == '\r';
    }
    position += got;
  }
  return line;
}

}  // namespace kelvane::convert
