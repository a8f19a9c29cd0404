// The merged-area lookups of a sheet for the writers, which visit cells row by row.
#pragma once

#include <cstdint>
#include <memory>

#include "kelvane/export.h"
#include "kelvane/model/mergecells.h"

namespace kelvane {

/// Answers InLeftTopCorner and InMergeRange of a sheet's merged areas, with the same
/// results, for cells visited row by row (rows ascending, columns ascending within a row),
/// at constant cost per cell.
class KELVANE_API TKMergeScanner {
 public:
  explicit TKMergeScanner(const TKMergeCells& mergeCells);
  TKMergeScanner(const TKMergeScanner&) = delete;
  TKMergeScanner& operator=(const TKMergeScanner&) = delete;
  ~TKMergeScanner();

  /// Moves to row; rows must not decrease between calls.
  void StartRow(int32_t row);
  /// Within the current row, columns must not decrease between calls.
  int32_t InLeftTopCorner(int32_t column);
  int32_t InMergeRange(int32_t column);

 private:
  struct State;
  const TKMergeCells& mergeCells_;
  std::unique_ptr<State> state_;
};

}  // namespace kelvane
