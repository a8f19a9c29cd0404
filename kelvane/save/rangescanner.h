// Which of a list of ranges cover each cell, for writers that visit cells row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/mergecells.h"

namespace kelvane {

/// The general form of TKMergeScanner: the ranges may overlap, and a cell is answered with
/// every range that covers it. Takes the ranges by Top; on each row keeps those that cover
/// it and cuts the row into runs of columns covered by the same ranges, so memory is that
/// of the ranges, whatever the number of rows (a streamed sheet stays constant), and a
/// lookup walks a cursor along the row. A row whose covering ranges are those of the row
/// before keeps its runs.
class KELVANE_API TKRangeScanner {
 public:
  struct Item {
    TRect Range;
    int32_t Id;  // what the scanner answers for the range, such as its feature's index
  };

  /// Ranges that cover no cell (Right < Left or Bottom < Top) are left out.
  explicit TKRangeScanner(std::vector<Item> items);

  bool Empty() const { return byTop_.empty(); }
  /// Moves to row; rows must not decrease between calls.
  void StartRow(int32_t row);
  /// The ids of the ranges that cover (column, row), ascending; within a row, columns must
  /// not decrease between calls. Valid until the next call.
  const std::vector<int32_t>& At(int32_t column);
  /// The smallest id that covers the cell; -1 for none.
  int32_t First(int32_t column) {
    const std::vector<int32_t>& ids = At(column);
    return ids.empty() ? -1 : ids.front();
  }

 private:
  struct Run {
    int32_t first;
    int32_t last;
    std::vector<int32_t> ids;
  };
  void BuildRuns();

  std::vector<Item> byTop_;
  std::size_t next_ = 0;  // first range by Top not yet taken
  std::vector<Item> active_;
  std::vector<Run> runs_;
  std::size_t cursor_ = 0;
  const std::vector<int32_t> none_;
};

}  // namespace kelvane
