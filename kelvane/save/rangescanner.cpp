/*
 * Sweeps a list of ranges from top to bottom: ranges sorted by Top enter active_ when their first
 * row is reached and leave after their last. BuildRuns turns active_ into column runs, and At
 * walks cursor_ along them. StartRow must come before the lookups of a row.
 */
#include "kelvane/save/rangescanner.h"

#include <algorithm>
#include <utility>

namespace kelvane {

TKRangeScanner::TKRangeScanner(std::vector<Item> items) : byTop_(std::move(items)) {
  std::erase_if(byTop_, [](const Item& item) {
    return item.Range.Right < item.Range.Left || item.Range.Bottom < item.Range.Top;
  });
  std::stable_sort(byTop_.begin(), byTop_.end(),
                   [](const Item& a, const Item& b) { return a.Range.Top < b.Range.Top; });
}

void TKRangeScanner::StartRow(int32_t row) {
  // Columns start over on each row, even when the runs are kept.
  cursor_ = 0;
  const std::size_t before = active_.size();
  std::erase_if(active_, [row](const Item& item) { return item.Range.Bottom < row; });
  bool changed = active_.size() != before;
  for (; next_ < byTop_.size() && byTop_[next_].Range.Top <= row; ++next_) {
    // A range that lies wholly in rows the caller skipped is passed over for good.
    if (byTop_[next_].Range.Bottom < row) continue;
    active_.push_back(byTop_[next_]);
    changed = true;
  }
  if (changed) BuildRuns();
}

// The row cut where a covering range starts or ends; each run lists the ranges over it.
void TKRangeScanner::BuildRuns() {
  runs_.clear();
  std::vector<int64_t> bounds;
  bounds.reserve(active_.size() * 2);
  for (const Item& item : active_) {
    bounds.push_back(item.Range.Left);
    // 64 bits, since Right + 1 may not fit in 32.
    bounds.push_back(int64_t{item.Range.Right} + 1);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  // Columns 1-3 and 2-5 give bounds 1, 2, 4, 6 and so the runs 1-1, 2-3 and 4-5.
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    const auto first = static_cast<int32_t>(bounds[b]);
    const auto last = static_cast<int32_t>(bounds[b + 1] - 1);
    Run run{first, last, {}};
    for (const Item& item : active_)
      if (item.Range.Left <= first && item.Range.Right >= last) run.ids.push_back(item.Id);
    // A gap between ranges gets no run, so At answers none_ there.
    if (run.ids.empty()) continue;
    std::sort(run.ids.begin(), run.ids.end());
    run.ids.erase(std::unique(run.ids.begin(), run.ids.end()), run.ids.end());
    runs_.push_back(std::move(run));
  }
}

const std::vector<int32_t>& TKRangeScanner::At(int32_t column) {
  while (cursor_ < runs_.size() && runs_[cursor_].last < column)
    ++cursor_;
  if (cursor_ == runs_.size() || runs_[cursor_].first > column) return none_;
  return runs_[cursor_].ids;
}

}  // namespace kelvane
