#include "kelvane/spreadsheetml/detail/datestyles.h"

#include "kelvane/save/numberformat.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane::sml {

namespace {

bool ReadDigits(const std::string& text, std::size_t& pos, std::size_t count, int32_t& value) {
  if (text.size() < pos + count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool Expect(const std::string& text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool DateTimeText(const std::string& data, std::string& text, bool& hasTime) {
  std::size_t pos = 0;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(data, pos, 4, year) || !Expect(data, pos, '-') ||
      !ReadDigits(data, pos, 2, month) || !Expect(data, pos, '-') || !ReadDigits(data, pos, 2, day))
    return false;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  if (year < 1900 && !(year == 1899 && month == 12 && day >= 30)) return false;
  std::string millis = "000";
  hasTime = pos < data.size();
  if (hasTime) {
    if ((data[pos] != 'T' && data[pos] != ' ') || !ReadDigits(data, ++pos, 2, hour) ||
        !Expect(data, pos, ':') || !ReadDigits(data, pos, 2, minute))
      return false;
    if (pos < data.size() && data[pos] == ':' && !ReadDigits(data, ++pos, 2, second)) return false;
    if (pos < data.size() && data[pos] == '.') {
      const std::size_t start = ++pos;
      while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9')
        ++pos;
      if (pos == start) return false;
      for (std::size_t i = 0; i < 3 && start + i < pos; ++i)
        millis[i] = data[start + i];
    }
    if (pos != data.size() || hour > 23 || minute > 59 || second > 59) return false;
  }
  text = ZeroPad(year, 4);
  text.append(1, '-').append(ZeroPad(month, 2)).append(1, '-').append(ZeroPad(day, 2));
  text.append(1, 'T').append(ZeroPad(hour, 2)).append(1, ':').append(ZeroPad(minute, 2));
  text.append(1, ':').append(ZeroPad(second, 2)).append(1, '.').append(millis);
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
      id = style < 0 ? "s" : "s" + detail::DecimalText(style + 20);
      id += hasTime ? "DateTime" : "Date";
    }
  }
}

std::size_t TKDateStyles::Slot(int32_t styleIndex, bool hasTime) const {
  const bool inTable = styleIndex >= 0 && styleIndex < styleCount_;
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
