// What a package must hold whatever the workbook: every part well-formed, and every entry
// of its manifest, content types and relationships naming a part that exists.
#pragma once

#include <string>
#include <vector>

#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane::hostile {

using Package = xlsxtest::TKPackage;

// The faults of an ODS package, one text each; empty when it is sound.
std::vector<std::string> ODSPackageFaults(const Package& package);
// The faults of an .xlsx package, one text each; empty when it is sound.
std::vector<std::string> XLSXPackageFaults(const Package& package);

}  // namespace kelvane::hostile
