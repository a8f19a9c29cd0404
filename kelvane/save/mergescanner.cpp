// TKMergeScanner: the merged-area lookups of a sheet for cells visited row by row.
//
// The areas are taken by Top: in stored order when they were added from the top down, as
// reports add them, else from a copy sorted once. On each row the areas that cover it are kept
// sorted by Left; as the columns of a row only grow, a cursor walks that list, so each lookup costs
// constant time amortised over the row. Stored areas never share a cell, so the area found
// is the only one and therefore the first in stored order. Should a list ever hold areas
// that overlap on a row, the scanner answers through the list's own lookups instead.
#include <algorithm>
#include <vector>

#include "kelvane/save/mergescanner.h"

namespace kelvane {

struct TKMergeScanner::State {
  struct Area {
    TRect rect;
    int32_t index;
  };

  // Every area by Top (then stored order): the list itself when it is in that order, else
  // the valid areas copied and sorted.
  bool storedOrder = true;
  std::vector<Area> byTop;
  std::size_t total = 0;
  std::size_t nextByTop = 0;  // first area by Top not yet taken into active
  Area next{};                // the area at nextByTop, once read
  bool peeked = false;
  std::vector<Area> active;  // areas covering the current row, by Left
  std::size_t cursor = 0;
  int32_t row = -1;
  bool overlapping = false;
};

TKMergeScanner::TKMergeScanner(const TKMergeCells& mergeCells)
    : mergeCells_(mergeCells), state_(std::make_unique<State>()) {
  State& s = *state_;
  const int32_t count = mergeCells.Count();
  for (int32_t i = 1; i < count && s.storedOrder; ++i)
    s.storedOrder = mergeCells.Items(i - 1).Top <= mergeCells.Items(i).Top;
  if (s.storedOrder) {
    s.total = static_cast<std::size_t>(count);
    return;
  }
  s.byTop.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const TRect rect = mergeCells.Items(i);
    if (rect.Left > rect.Right || rect.Top > rect.Bottom) continue;  // covers no cell
    s.byTop.push_back({rect, i});
  }
  std::stable_sort(s.byTop.begin(), s.byTop.end(), [](const State::Area& a, const State::Area& b) {
    return a.rect.Top < b.rect.Top;
  });
  s.total = s.byTop.size();
}

TKMergeScanner::~TKMergeScanner() = default;

void TKMergeScanner::StartRow(int32_t row) {
  State& s = *state_;
  s.row = row;
  s.cursor = 0;
  if (s.overlapping) return;

  if (!s.active.empty())
    std::erase_if(s.active, [row](const State::Area& a) { return a.rect.Bottom < row; });
  const std::size_t middle = s.active.size();
  while (s.nextByTop < s.total) {
    if (!s.peeked) {
      const std::size_t next = s.nextByTop;
      s.next = s.storedOrder ? State::Area{mergeCells_.Items(static_cast<int32_t>(next)),
                                           static_cast<int32_t>(next)}
                             : s.byTop[next];
      s.peeked = true;
    }
    if (s.next.rect.Top > row) break;
    ++s.nextByTop;
    s.peeked = false;
    if (s.next.rect.Left > s.next.rect.Right) continue;  // covers no cell
    if (s.next.rect.Bottom >= row) s.active.push_back(s.next);
  }
  if (s.active.size() == middle) return;

  // The arrivals sorted by Left, then merged with the areas still covering the row.
  const auto byLeft = [](const State::Area& a, const State::Area& b) {
    return a.rect.Left < b.rect.Left;
  };
  const auto arrivals = s.active.begin() + static_cast<std::ptrdiff_t>(middle);
  if (s.active.end() - arrivals > 1) std::sort(arrivals, s.active.end(), byLeft);
  if (middle > 0 && arrivals->rect.Left < (arrivals - 1)->rect.Left)
    std::inplace_merge(s.active.begin(), arrivals, s.active.end(), byLeft);
  for (std::size_t i = 1; i < s.active.size(); ++i) {
    if (s.active[i].rect.Left <= s.active[i - 1].rect.Right) {
      s.overlapping = true;
      return;
    }
  }
}

int32_t TKMergeScanner::InLeftTopCorner(int32_t column) {
  State& s = *state_;
  if (s.overlapping) return mergeCells_.InLeftTopCorner(column, s.row);
  while (s.cursor < s.active.size() && s.active[s.cursor].rect.Right < column)
    ++s.cursor;
  if (s.cursor == s.active.size()) return -1;
  const State::Area& area = s.active[s.cursor];
  return (area.rect.Left == column && area.rect.Top == s.row) ? area.index : -1;
}

int32_t TKMergeScanner::InMergeRange(int32_t column) {
  State& s = *state_;
  if (s.overlapping) return mergeCells_.InMergeRange(column, s.row);
  while (s.cursor < s.active.size() && s.active[s.cursor].rect.Right < column)
    ++s.cursor;
  if (s.cursor == s.active.size()) return -1;
  const State::Area& area = s.active[s.cursor];
  return area.rect.Left <= column ? area.index : -1;
}

}  // namespace kelvane
