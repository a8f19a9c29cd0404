// The merged areas of a sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kelvane/export.h"

namespace kelvane {

class TKSheet;
class TKMergeIndex;

/// Left and Right are columns, Top and Bottom rows; all 0-based and inclusive.
struct KELVANE_API TRect {
  int32_t Left, Top, Right, Bottom;
  friend bool operator==(const TRect&, const TRect&) = default;
};

/// The stored merged areas with their index, as a value: a copy is a deep copy. A sheet
/// holds them in its TKSheetFeatures; TKMergeCells adds and finds them.
class KELVANE_API TKMergeAreas {
 public:
  TKMergeAreas();
  TKMergeAreas(const TKMergeAreas& other);
  TKMergeAreas& operator=(const TKMergeAreas& other);
  TKMergeAreas(TKMergeAreas&&) noexcept;
  TKMergeAreas& operator=(TKMergeAreas&&) noexcept;
  ~TKMergeAreas();

 private:
  friend class TKMergeCells;
  std::unique_ptr<TKMergeIndex> index_;
};

/// Stored areas never share a cell, are normalised (Left <= Right, Top <= Bottom, both >= 0)
/// and cover at least two cells.
class KELVANE_API TKMergeCells {
 public:
  /// A list of its own; parentSheet (may be nullptr) is the grid an added area grows.
  explicit TKMergeCells(TKSheet* parentSheet);
  /// A list over areas held elsewhere (a sheet's features), which must outlive it.
  TKMergeCells(TKSheet* parentSheet, TKMergeAreas& areas);
  TKMergeCells(const TKMergeCells&) = delete;
  TKMergeCells& operator=(const TKMergeCells&) = delete;
  virtual ~TKMergeCells();

  TKSheet* ParentSheet() { return parentSheet_; }
  const TKSheet* ParentSheet() const { return parentSheet_; }
  int32_t Count() const;
  /// A copy of area index; all zeros outside the list.
  TRect Items(int32_t index) const;

  /// 0 added; 1 a coordinate below zero; 2 shares a cell with a stored area; 3 a single cell.
  /// An added area that reaches beyond the parent sheet's grid grows the grid, one cell per
  /// new position: an area out to INT_MAX asks for more memory than a machine has. When the
  /// memory runs out, std::bad_alloc reaches the caller and the sheet and the list are as
  /// they were before the call, never half grown.
  int AddRect(const TRect& rect);
  int AddRectXY(int32_t left, int32_t top, int32_t right, int32_t bottom);

  /// Index of the first area whose top-left cell is (column, row); -1 when none.
  int32_t InLeftTopCorner(int32_t column, int32_t row) const;
  /// Index of the first area that covers (column, row); -1 when none.
  int32_t InMergeRange(int32_t column, int32_t row) const;

  void Clear();

 private:
  /// Index of an area that shares a cell with rect; -1 when none. As stored areas never
  /// share a cell, for a single cell it is the only one.
  int32_t FindShared(const TRect& rect) const;

  TKSheet* parentSheet_;
  /// The areas, and an index that finds those that meet a range in logarithmic time instead
  /// of a pass over them all: the list's own, or those it was given.
  std::unique_ptr<TKMergeAreas> own_;
  TKMergeIndex* index_;
};

}  // namespace kelvane
