// Helpers of the SpreadsheetML tests: the text of one section or of a whole document.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "kelvane/model/kelvane.h"
#include "kelvane/spreadsheetml/spreadsheetml.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"
#include "tests/support/testsupport.h"

namespace kelvane::test {

using testsupport::ScopedTimeZone;

// Expected texts are written with "\n"; the documents break lines with CR LF.
inline std::string Crlf(const std::string& text) {
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// Runs write(writer) inside an open Workbook element, as the document writer does, and
// returns everything after the Workbook start tag up to its end tag.
template <typename Write>
std::string SectionText(Write write) {
  TMemoryStream stream;
  {
    TKsspXMLWriter writer;
    writer.SetTabLength(1);
    writer.StartToStream(&stream);
    writer.WriteStartTag("Workbook", false, true, true);
    write(writer);
    writer.Finish();
  }
  std::string text(stream.Bytes());
  const std::string start = "<Workbook>";
  const std::string end = "\r\n</Workbook>\r\n";
  if (text.compare(0, start.size(), start) != 0 || text.size() < start.size() + end.size() ||
      text.compare(text.size() - end.size(), end.size(), end) != 0)
    return "unbalanced section: " + text;
  return text.substr(start.size(), text.size() - start.size() - end.size());
}

inline std::string WorksheetText(const TKelvane& workbook, int32_t sheet = 0,
                                 const std::string& name = "S") {
  return SectionText(
      [&](TKsspXMLWriter& writer) { WriteSpreadsheetMLWorksheet(writer, workbook, sheet, name); });
}

inline std::string StylesText(const TKelvane& workbook) {
  return SectionText([&](TKsspXMLWriter& writer) { WriteSpreadsheetMLStyles(writer, workbook); });
}

inline std::string DocumentText(const TKelvane& workbook) {
  TMemoryStream stream;
  if (SaveSpreadsheetMLToStream(workbook, &stream) != 0) throw std::runtime_error("save refused");
  return std::string(stream.Bytes());
}

// Date-time of a calendar date and time of day.
inline TDateTime DateTimeOf(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  return static_cast<double>(timegm(&fields)) / 86400.0 + 25569.0 +
         (hour * 3600 + minute * 60 + second) / 86400.0;
}

}  // namespace kelvane::test
