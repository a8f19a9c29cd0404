/*
 * Turns the data of date cells into SpreadsheetML text and plans the extra styles for date cells
 * whose own style shows no date. The constructor tests every number format once and fixes all IDs;
 * afterwards the lookups for a cell and the list of entries read the same two arrays through one
 * slot numbering, so both give the same IDs.
 */
#include "kelvane/spreadsheetml/detail/datestyles.h"

#include "kelvane/save/numberformat.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/datetime.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane::sml {

bool DateTimeText(const std::string& data, std::string& text, bool& hasTime) {
  TKDateTimeFields fields;
  if (!ParseDateTime(data, fields)) return false;
  if (fields.Year < 1900 && !(fields.Year == 1899 && fields.Month == 12 && fields.Day >= 30))
    return false;
  // Read before HasTime is forced to true below, so the caller learns what the data itself held.
  hasTime = fields.HasTime;
  // Always with a time and milliseconds, the rest of the fraction dropped.
  constexpr int32_t kNanosPerMilli = 1000000;
  fields.HasTime = true;
  // 123456789 ns loses 456789 and becomes 123000000, which prints as .123.
  fields.Nanosecond -= fields.Nanosecond % kNanosPerMilli;
  fields.FractionDigits = 3;
  text = kelvane::DateTimeText(fields);
  return true;
}

TKDateStyles::TKDateStyles(const TKelvane& workbook) : styleCount_(workbook.Styles().Count()) {
  const TKStyles& styles = workbook.Styles();
  const std::size_t slots = static_cast<std::size_t>(styleCount_) + 1;
  showsDate_.resize(slots);
  showsDate_[0] = IsDateTimeFormat(styles.DefaultStyle().NumberFormat());
  for (int32_t i = 0; i < styleCount_; ++i)
    showsDate_[static_cast<std::size_t>(i) + 1] = IsDateTimeFormat(styles.Items(i).NumberFormat());
  ids_.resize(2 * slots);
  for (int32_t style = -1; style < styleCount_; ++style) {
    for (const bool hasTime : {false, true}) {
      std::string& id = ids_[Slot(style, hasTime)];
      // Style 0 gives s20Date and s20DateTime, the default style sDate and sDateTime.
      id = style < 0 ? "s" : "s" + detail::DecimalText(style + 20);
      id += hasTime ? "DateTime" : "Date";
    }
  }
}

std::size_t TKDateStyles::Slot(int32_t styleIndex, bool hasTime) const {
  const bool inTable = styleIndex >= 0 && styleIndex < styleCount_;
  // Style 3 with a time gives 2 * 4 + 1 = 9. An index outside the table shares the default style's
  // slots 0 and 1.
  return 2 * static_cast<std::size_t>(inTable ? styleIndex + 1 : 0) + (hasTime ? 1 : 0);
}

const std::string* TKDateStyles::DateStyleID(int32_t styleIndex, bool hasTime) const {
  const std::size_t slot = Slot(styleIndex, hasTime);
  if (showsDate_[slot / 2]) return nullptr;
  return &ids_[slot];
}

std::vector<TKDateStyles::Entry> TKDateStyles::Entries() const {
  std::vector<Entry> entries;
  for (std::size_t slot = 0; slot < ids_.size(); ++slot)
    if (!showsDate_[slot / 2])
      entries.push_back({static_cast<int32_t>(slot / 2) - 1, slot % 2 == 1, ids_[slot]});
  return entries;
}

}  // namespace kelvane::sml
