// Data styles (number formats, date values) and automatic text styles (rich-text runs)
// of the ODS members.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/xml/ksspxml.h"
#include "kelvane/xml/richtext.h"

namespace kelvane {

// Writes the data style name for a number format code: number:number-style,
// percentage-style, currency-style, date-style, time-style or text-style, with one
// volatile style name + "P" + i per further section and style:map conditions on the main
// style, as LibreOffice writes them. Writes nothing and returns false for "General" alone
// and for codes that cannot be translated (the cell then shows the default format).
bool WriteODSDataStyle(TKsspXMLWriter& writer, const std::string& name, const std::string& code);

// The office:date-value of a date cell's Data (any form ParseDateTime reads), as
// "yyyy-mm-dd" or "yyyy-mm-ddThh:mm:ss[.fff]". false when Data is no such date; hasTime
// tells whether a time of day was given.
bool ODSDateValue(const std::string& data, std::string& value, bool& hasTime);

// The data styles of the workbook's cell styles, one per distinct translatable format
// ("N1" onward). Readers take a cell style without a data style to show the format of the
// default style; when that has a format of its own, styles without one ("General" or an
// untranslatable code) name the general data style "Ngeneral".
class TKODSDataStyles {
 public:
  explicit TKODSDataStyles(const TKStyles& styles);

  // The data style of style index (outside the table: none); empty for none.
  const std::string& DataStyleName(int32_t styleIndex) const;
  // The style's format displays a date or a time.
  bool ShowsDate(int32_t styleIndex) const;
  void Write(TKsspXMLWriter& writer) const;

 private:
  struct Entry {
    std::string name;
    bool date = false;
  };
  std::vector<std::string> codes_;  // per name number - 1
  std::vector<Entry> perStyle_;
  bool general_ = false;  // "Ngeneral" is named
};

// Automatic text styles ("T1" onward) for the distinct properties of rich-text runs.
class TKODSTextStyles {
 public:
  // The name for properties, added when new.
  const std::string& Name(const TKTextProperties& properties);
  bool Empty() const { return styles_.empty(); }
  void Write(TKsspXMLWriter& writer) const;

 private:
  std::vector<std::pair<TKTextProperties, std::string>> styles_;
};

// An automatic style's name: its family's prefix and a number ("co1", "N2", "T3").
std::string NumberedName(const char* prefix, int32_t number);

// style:text-properties of a run's properties (only what they set).
void WriteODSTextProperties(TKsspXMLWriter& writer, const TKTextProperties& properties);

}  // namespace kelvane
