#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvane/save/detail/outline.h"

namespace kelvane {
namespace {

// Levels as digits, hidden items as letters after them ("1h"): the summaries marked, as a
// string of "1" and "0".
std::string Summaries(const std::vector<std::string>& items, bool after) {
  const std::vector<bool> marks = detail::CollapsedSummaries(
      static_cast<int32_t>(items.size()), after,
      [&](int32_t i) { return static_cast<uint8_t>(items[static_cast<std::size_t>(i)][0] - '0'); },
      [&](int32_t i) { return items[static_cast<std::size_t>(i)].size() > 1; });
  std::string out;
  for (const bool mark : marks)
    out += mark ? '1' : '0';
  return out;
}

TEST(OutlineSummaries, TheItemNextToAnAllHiddenGroupIsItsSummary) {
  const struct {
    std::vector<std::string> items;
    const char* after;
    const char* before;
  } cases[] = {
      {{"0", "1h", "1h", "0"}, "0001", "1000"},
      {{"0", "1h", "1", "0"}, "0000", "0000"},  // one row shown: open
      {{"0", "1", "2h", "2h", "1", "0"}, "000010", "010000"},
      // Both groups collapsed: the inner one's summary, hidden in the outer group, is marked
      // as well.
      {{"0", "1h", "2h", "1h", "0"}, "00011", "11000"},
      {{"1h", "1h"}, "00", "00"},  // no item beside the group
      {{"0", "1h", "0", "1", "0"}, "00100", "10000"},
      {{"0", "2h", "0"}, "001", "100"},  // a level 2 run is in a level 1 group too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Summaries(c.items, true), c.after);
    EXPECT_EQ(Summaries(c.items, false), c.before);
  }
}

TEST(OutlineSummaries, TheTrackerKeepsTheDeepestLevel) {
  detail::TKOutlineTracker tracker;
  for (const uint8_t level : {0, 3, 1, 7, 0})
    tracker.Next(level, false);
  EXPECT_EQ(tracker.MaxLevel(), 7);
}

}  // namespace
}  // namespace kelvane
