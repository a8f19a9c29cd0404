// Row and column groups: the group elements opened and closed around rows or columns as
// their outline levels change. A group shows collapsed (table:display="false") when all its
// rows or columns are hidden.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/xml/detail/elements.h"

namespace kelvane {

class TKODSGroups {
 public:
  TKODSGroups(detail::TKElementWriter& out, const std::string& element)
      : out_(out), element_(element) {}
  TKODSGroups(const TKODSGroups&) = delete;
  TKODSGroups& operator=(const TKODSGroups&) = delete;

  // Before an item of level: closes the deeper groups and opens those down to level;
  // collapsed(l) tells whether the group of level l that opens here is collapsed.
  template <typename Collapsed>
  void Enter(uint8_t level, Collapsed collapsed) {
    while (depth_ > level) {
      out_.End();
      --depth_;
    }
    while (depth_ < level) {
      ++depth_;
      static const std::string kFalse = "false";
      static const std::string kDisplay = "table:display";
      out_.Start(element_, {{kDisplay, kFalse, collapsed(depth_)}}, detail::kBlock);
    }
  }
  void CloseAll() {
    Enter(0, [](uint8_t) { return false; });
  }
  uint8_t Depth() const { return depth_; }

 private:
  detail::TKElementWriter& out_;
  const std::string& element_;
  uint8_t depth_ = 0;
};

// Whether the items from first on that are of level or deeper are all hidden.
template <typename Level, typename Hidden>
bool GroupHidden(int32_t first, int32_t count, uint8_t level, Level levelOf, Hidden hidden) {
  for (int32_t i = first; i < count && levelOf(i) >= level; ++i)
    if (!hidden(i)) return false;
  return true;
}

}  // namespace kelvane
