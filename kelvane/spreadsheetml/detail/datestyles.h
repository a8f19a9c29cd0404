// Date cells in SpreadsheetML: the text of a date-time value, and the date styles added
// for date cells whose own style shows no date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"

namespace kelvane::sml {

// The Data of a KLDateTime cell as the format writes a date-time,
// yyyy-mm-ddThh:mm:ss.fff (milliseconds, the rest of the fraction dropped); hasTime when
// the Data has a time of day. false for a Data that is no date the format holds: the
// years 1900 to 9999, and the two days before (1899-12-30 and 1899-12-31, which hold
// times of day).
bool DateTimeText(const std::string& data, std::string& text, bool& hasTime);

// For each style (and the default style, for cells with no style of the table) whether
// its number format shows a date, and the date styles of the document: for each style
// that shows no date, a copy that shows the date and one that shows the date and time,
// for the date cells of that style. Every such style gets them, used or not: the styles
// come before the sheets, and a sheet that streams its rows writes the same document as
// one that holds them, so they cannot depend on the cells.
class TKDateStyles {
 public:
  explicit TKDateStyles(const TKelvane& workbook);

  // The style of a date cell: the ID of its date style, or nullptr when its own style
  // shows a date.
  const std::string* DateStyleID(int32_t styleIndex, bool hasTime) const;
  // Every date style of the document: -1 the default style, else a style's index.
  struct Entry {
    int32_t styleIndex;
    bool hasTime;
    std::string id;
  };
  std::vector<Entry> Entries() const;

 private:
  std::size_t Slot(int32_t styleIndex, bool hasTime) const;

  int32_t styleCount_;
  std::vector<bool> showsDate_;   // per style index + 1; slot 0 the default style
  std::vector<std::string> ids_;  // per Slot
};

}  // namespace kelvane::sml
