// Shared fixtures of the .xlsx tests: the parts of a saved package, well-formedness, and a
// feature workbook with one cell or sheet option of every kind the writer knows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kelvane/xlsx/xlsx.h"

namespace kelvane::xlsxtest {

// Entry names in package order, and each entry's bytes, read back with libzip.
struct TKPackage {
  std::vector<std::string> names;
  std::map<std::string, std::string> parts;
  const std::string& Part(const std::string& name) const;
};
TKPackage ReadPackage(const std::string& fileName);
TKPackage ReadPackageBytes(const std::string& bytes);

// The package SaveXLSXToStream writes for workbook.
TKPackage SavedPackage(const TKelvane& workbook, const std::vector<int32_t>& sheetIndexes = {},
                       const std::vector<std::string>& sheetNames = {});

// libxml2's complaint about xml, empty when it is well-formed.
std::string WellFormednessError(const std::string& xml);

// A sheet as wide as the format's grid, named name: 16,384 columns by 2 rows, "first" in A1 and
// "last" in XFD2.
void FillGridWideSheet(TKSheet& sheet, const std::string& name);

// Two sheets: "Report" (header styles, typed values, formulas, dates, rich text, a comment,
// a link, a merged area, sizes, a hidden row and column, page set-up, header and footer, a
// tab colour) and "Data & <more>" (a formula, protection, right to left, an active cell,
// selected). Document properties with fixed values; Created is 2026-01-02 03:04:05 local.
void BuildFeatureWorkbook(TKelvane& workbook);

}  // namespace kelvane::xlsxtest
