// Outline groups of rows or columns as the writers need them: which item is the summary of
// a collapsed group, found in one walk in order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelvane/model/rowcol.h"

namespace kelvane::detail {

// Walks items (rows or columns) in order. A group of level L is a run of items of level L
// or deeper; it is collapsed when they are all hidden, and the item right after it (of a
// lower level) is its summary.
class TKOutlineTracker {
 public:
  // Whether this item closes a collapsed group of the next level right before it; then
  // takes it in.
  bool Next(uint8_t level, bool hidden) {
    const bool collapsed = level < previous_ && allHidden_[level + 1];
    for (uint8_t l = 1; l <= kMaxOutlineLevel; ++l) {
      if (l > level) {
        active_[l] = false;
      } else if (!active_[l]) {
        active_[l] = true;
        allHidden_[l] = hidden;
      } else {
        allHidden_[l] = allHidden_[l] && hidden;
      }
    }
    previous_ = level;
    if (level > maxLevel_) maxLevel_ = level;
    return collapsed;
  }
  uint8_t MaxLevel() const { return maxLevel_; }

 private:
  std::array<bool, kMaxOutlineLevel + 1> active_{};
  std::array<bool, kMaxOutlineLevel + 1> allHidden_{};
  uint8_t previous_ = 0;
  uint8_t maxLevel_ = 0;
};

// For each of count items (level(i), hidden(i)), whether it is the summary of a collapsed
// group: the item after the group when summaryAfter, else the one before it.
template <typename Level, typename Hidden>
std::vector<bool> CollapsedSummaries(int32_t count, bool summaryAfter, Level level, Hidden hidden) {
  std::vector<bool> summaries(static_cast<std::size_t>(count));
  TKOutlineTracker tracker;
  for (int32_t step = 0; step < count; ++step) {
    const int32_t i = summaryAfter ? step : count - 1 - step;
    summaries[static_cast<std::size_t>(i)] = tracker.Next(level(i), hidden(i));
  }
  return summaries;
}

}  // namespace kelvane::detail
