#include "kelvane/model/mergecells.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "kelvane/model/sheet.h"

namespace kelvane {

namespace {

bool SharesCell(const TRect& a, const TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// last + 1 as a count, without overflow for the largest index.
int32_t CountToReach(int32_t last) {
  return last < std::numeric_limits<int32_t>::max() ? last + 1 : last;
}

}  // namespace

TKMergeCells::TKMergeCells(TKSheet* parentSheet) : parentSheet_(parentSheet) {}

TKMergeCells::~TKMergeCells() {
  Clear();
}

TRect TKMergeCells::Items(int32_t index) const {
  if (index < 0 || index >= Count()) return TRect{0, 0, 0, 0};
  return areas_[static_cast<std::size_t>(index)];
}

int TKMergeCells::AddRect(const TRect& rect) {
  TRect area = rect;
  if (area.Left > area.Right) std::swap(area.Left, area.Right);
  if (area.Top > area.Bottom) std::swap(area.Top, area.Bottom);
  if (area.Left < 0 || area.Top < 0) return 1;
  if (area.Left == area.Right && area.Top == area.Bottom) return 3;
  for (const TRect& stored : areas_) {
    if (SharesCell(stored, area)) return 2;
  }
  // Stored first so that a grid growth that runs out of memory leaves no half-added area.
  areas_.push_back(area);
  if (parentSheet_ != nullptr) {
    try {
      if (parentSheet_->ColumnCount() - 1 < area.Right) {
        parentSheet_->SetColumnCount(CountToReach(area.Right));
      }
      if (parentSheet_->RowCount() - 1 < area.Bottom) {
        parentSheet_->SetRowCount(CountToReach(area.Bottom));
      }
    } catch (...) {
      areas_.pop_back();
      throw;
    }
  }
  return 0;
}

int TKMergeCells::AddRectXY(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return AddRect(TRect{left, top, right, bottom});
}

int32_t TKMergeCells::InLeftTopCorner(int32_t column, int32_t row) const {
  const auto it = std::find_if(areas_.begin(), areas_.end(),
                               [&](const TRect& a) { return a.Left == column && a.Top == row; });
  return it == areas_.end() ? -1 : static_cast<int32_t>(it - areas_.begin());
}

int32_t TKMergeCells::InMergeRange(int32_t column, int32_t row) const {
  const auto it = std::find_if(areas_.begin(), areas_.end(), [&](const TRect& a) {
    return a.Left <= column && column <= a.Right && a.Top <= row && row <= a.Bottom;
  });
  return it == areas_.end() ? -1 : static_cast<int32_t>(it - areas_.begin());
}

void TKMergeCells::Clear() {
  areas_.clear();
}

}  // namespace kelvane
