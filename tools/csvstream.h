// Reading the records of a CSV input block by block, so that a conversion holds one block
// and the longest record instead of the whole input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/csvreader.h"

namespace kelvane::convert {

// Fills buffer with up to size bytes of the input; 0 at its end.
using CsvReadFunction = std::function<std::size_t(char* buffer, std::size_t size)>;

// The records of an input read through a read function, as CsvScanner reads them from
// memory: the same fields, the byte-order mark at the start skipped. A record that does
// not fit the block grows it.
class CsvRecordReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  CsvRecordReader(CsvReadFunction read, char delimiter, std::size_t blockSize = kBlockSize);

  // The fields of the next record, valid until the next call; false at the end of the
  // input. Throws CsvUnterminatedQuote with the line counted within the record (see
  // RecordStart).
  bool Next(std::vector<CsvField>& fields);
  // Bytes of the input consumed so far, the byte-order mark included.
  std::uint64_t Offset() const { return consumed_; }
  // Where the record Next returned (or the one it failed on) begins in the input.
  std::uint64_t RecordStart() const { return recordStart_; }
  // Where a byte of one of the fields Next returned lies in the input.
  std::uint64_t OffsetOf(const char* byte) const {
    return recordStart_ + static_cast<std::uint64_t>(byte - (buffer_.data() + recordBegin_));
  }

 private:
  // Moves the unread bytes to the front and reads more; false at the end of the input.
  bool Refill();

  CsvReadFunction read_;
  char delimiter_;
  std::string buffer_;
  std::size_t begin_ = 0;  // the unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  std::size_t recordBegin_ = 0;  // where the record Next returned begins in buffer_
  bool atEnd_ = false;
  bool started_ = false;
  std::uint64_t consumed_ = 0;
  std::uint64_t recordStart_ = 0;
};

// The 1-based line of offset in the input read by read (from its start), as LineAt counts.
std::size_t LineAtOffset(const CsvReadFunction& read, std::uint64_t offset);

}  // namespace kelvane::convert
