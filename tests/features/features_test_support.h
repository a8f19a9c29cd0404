// What the sheet-feature writer tests share: the saved text of each format's part that
// holds a sheet's features, without line breaks and indentation.
#pragma once

#include <kelvane/kelvane.h>

#include <string>

#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane::featuretest {

// The text from the first `from` up to the end of the first `to` after it; "" when absent.
inline std::string Between(const std::string& text, const std::string& from,
                           const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(to, start);
  if (end == std::string::npos) return "";
  return text.substr(start, end + to.size() - start);
}

// Removes line breaks and the indentation after them.
inline std::string Flat(const std::string& text) {
  std::string out;
  bool lineStart = false;
  for (const char ch : text) {
    if (ch == '\n' || ch == '\r') {
      lineStart = true;
      continue;
    }
    if (lineStart && ch == ' ') continue;
    lineStart = false;
    out += ch;
  }
  return out;
}

inline std::string SpreadsheetMLText(const TKelvane& workbook) {
  TMemoryStream stream;
  if (SaveSpreadsheetMLToStream(workbook, &stream) != 0) return "";
  return Flat(std::string(stream.Bytes()));
}

inline std::string ODSContentText(const TKelvane& workbook) {
  testsupport::TempFolder folder;
  if (SaveODSToFolder(workbook, folder.Path() + "/") != 0) return "";
  return Flat(testsupport::ReadFile(folder.File("content.xml")));
}

inline std::string XLSXPart(const TKelvane& workbook, const std::string& part) {
  return xlsxtest::SavedPackage(workbook).Part(part);
}

// One sheet "Data" of columns x rows number cells.
inline TKSheet& DataSheet(TKelvane& workbook, int32_t columns = 4, int32_t rows = 10) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Data");
  sheet.SetColumnCount(columns);
  sheet.SetRowCount(rows);
  return sheet;
}

}  // namespace kelvane::featuretest
